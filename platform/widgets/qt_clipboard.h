#pragma once
// The system clipboard, whole pictures only.

#include "platform/ports.h"

namespace lvx::widgets {

class QtClipboard : public IClipboard {
 public:
  void setImage(const QImage& image) override;
  // The clipboard's picture, or a null image when it holds none.
  QImage image() const override;
};

}  // namespace lvx::widgets
