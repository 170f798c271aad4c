#pragma once
// The progress bar of long loops (no text). Redraws only when the shown
// percentage changes, so a loop that sets the position per item stays cheap.

#include "platform/ports.h"

#include <QProgressBar>

namespace lvx::widgets {

class ProgressBarControl : public QProgressBar, public IProgressBar {
  Q_OBJECT

 public:
  explicit ProgressBarControl(QWidget* parent = nullptr);

  void setMaximum(int maximum) override;
  void setPosition(int position) override;
  int maximum() const override { return maximum_; }
  int position() const override { return position_; }

 private:
  // Shows position_ of maximum_ as a percentage (0..100).
  void showPercent();
  int maximum_ = 100;
  int position_ = 0;
};

}  // namespace lvx::widgets
