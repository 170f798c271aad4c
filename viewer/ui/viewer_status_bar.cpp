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
    if (i < static_cast<int>(kFixedWidths.size())) {
      label->setParent(this);
      label->setFixedWidth(kFixedWidths[static_cast<std::size_t>(i)]);
      label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
      layout->addWidget(label);
    }
  }
  // Panel 3 takes the rest; a long path must not widen the window.
  panel3_ = new QStackedWidget(this);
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
  panels_[3]->clear();
  progress_->setValue(0);
  panel3_->setCurrentWidget(progress_);
}

void ViewerStatusBar::setProgress(int percent) { progress_->setValue(std::clamp(percent, 0, 100)); }

void ViewerStatusBar::showText() { panel3_->setCurrentWidget(panels_[3]); }

bool ViewerStatusBar::showsProgress() const { return panel3_->currentWidget() == progress_; }

}  // namespace lvx::viewer
