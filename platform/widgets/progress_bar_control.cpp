/*
 * Keeps the caller's position and maximum and shows them on a fixed 0–100 bar, setting the bar
 * only when the whole percentage changes.
 */
#include "platform/widgets/progress_bar_control.h"

#include <algorithm>

namespace lvx::widgets {

ProgressBarControl::ProgressBarControl(QWidget* parent) : QProgressBar(parent) {
  setTextVisible(false);
  QProgressBar::setRange(0, 100);  // shown in percent; an empty range would animate
  QProgressBar::setValue(0);
}

void ProgressBarControl::setMaximum(int maximum) {
  maximum_ = maximum;
  showPercent();
}

void ProgressBarControl::setPosition(int position) {
  position_ = position;
  showPercent();
}

void ProgressBarControl::showPercent() {
  int percent = 0;
  // The product is taken in 64 bits so large positions cannot overflow; e.g. 50 of 200 gives 25,
  // and a maximum of 0 or less shows 0.
  if (maximum_ > 0) percent = static_cast<int>(std::clamp<qint64>(qint64(position_) * 100 / maximum_, 0, 100));
  if (percent != value()) QProgressBar::setValue(percent);
}

}  // namespace lvx::widgets
