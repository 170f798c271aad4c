/*
 * The viewer's four-panel status strip. Panels 0 to 2 are labels laid out left to right. Panel 3
 * is a stacked widget that switches between the file-name label and a progress bar. showProgress
 * and showText choose which of the two is shown. Text calls outside panels 0 to 3 are ignored.
 */
#include "viewer/ui/viewer_status_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>

#include <algorithm>

namespace lvx::viewer {

ViewerStatusBar::ViewerStatusBar(QWidget* parent) : QFrame(parent) {
  setFixedHeight(kHeight);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  for (int i = 0; i < kPanelCount; ++i) {
    auto* label = new QLabel;
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(2, 0, 2, 0);
    panels_[static_cast<std::size_t>(i)] = label;
    // Only panels 0 to 2 have widths; panel 3's label is placed in the stacked widget below.
    if (i < static_cast<int>(kFixedWidths.size())) {
      label->setParent(this);
      label->setMinimumWidth(kFixedWidths[static_cast<std::size_t>(i)]);
      // NOTE: panel 2 grows past its width for a size like "12000 x 9000",
      // which would be cut off at 80 pixels, and panel 1 for the place and
      // the zoom.
      const bool grows = i == 1 || i == 2;
      // Panels 1 and 2 use their width as a minimum and can grow to fit their text; panel 0 stays
      // exactly 30 wide.
      label->setSizePolicy(grows ? QSizePolicy::Minimum : QSizePolicy::Fixed, QSizePolicy::Preferred);
      if (!grows) label->setFixedWidth(kFixedWidths[static_cast<std::size_t>(i)]);
      layout->addWidget(label);
    }
  }
  // Panel 3 takes the rest; a long path must not widen the window.
  panel3_ = new QStackedWidget(this);
  // Ignored width together with stretch 1 lets panel 3 take whatever width is left.
  panel3_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  panel3_->addWidget(panels_[3]);
  progress_ = new QProgressBar;
  progress_->setRange(0, 100);
  progress_->setTextVisible(false);
  panel3_->addWidget(progress_);
  layout->addWidget(panel3_, 1);
}

void ViewerStatusBar::setPanelText(int panel, const QString& text) {
  if (panel >= 0 && panel < kPanelCount) panels_[static_cast<std::size_t>(panel)]->setText(text);
}

QString ViewerStatusBar::panelText(int panel) const {
  return panel >= 0 && panel < kPanelCount ? panels_[static_cast<std::size_t>(panel)]->text() : QString();
}

void ViewerStatusBar::showProgress() {
  // The old name is cleared, so after showText panel 3 stays empty until new text is set.
  panels_[3]->clear();
  progress_->setValue(0);
  panel3_->setCurrentWidget(progress_);
}

// Out-of-range values are clamped, so 120 shows as 100 and -5 as 0.
void ViewerStatusBar::setProgress(int percent) { progress_->setValue(std::clamp(percent, 0, 100)); }

void ViewerStatusBar::showText() { panel3_->setCurrentWidget(panels_[3]); }

bool ViewerStatusBar::showsProgress() const { return panel3_->currentWidget() == progress_; }

}  // namespace lvx::viewer
