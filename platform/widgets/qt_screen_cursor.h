#pragma once
// The program-wide cursor through Qt's override-cursor stack.

#include "platform/ports.h"

namespace lvx::widgets {

class QtScreenCursor : public IScreenCursor {
 public:
  void showHourglass() override;
  void restore() override;
  // Hourglasses shown and not yet restored through this object.
  int depth() const { return depth_; }

 private:
  int depth_ = 0;
};

}  // namespace lvx::widgets
