/*
 * Lays out the panels left to right in a margin-free row of fixed height: the first three at the
 * widths in kFixedWidths, the last stretching over what is left. Text goes in and out through an
 * index that panel() checks.
 */
#include "platform/widgets/status_bar_panels.h"

#include <QHBoxLayout>
#include <QLabel>

namespace lvx::widgets {

StatusBarPanels::StatusBarPanels(QWidget* parent) : QFrame(parent) {
  setFixedHeight(kHeight);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  for (int i = 0; i < kPanelCount; ++i) {
    auto* label = new QLabel(this);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Plain text, so a file name containing markup is shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(2, 0, 2, 0);
    if (i < static_cast<int>(kFixedWidths.size())) {
      label->setFixedWidth(kFixedWidths[static_cast<std::size_t>(i)]);
      label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    } else {
      // A long path must not widen the window.
      label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    // Only the last panel gets a stretch factor, so it alone takes up extra width.
    layout->addWidget(label, i == kPanelCount - 1 ? 1 : 0);
    panels_[static_cast<std::size_t>(i)] = label;
  }
}

QLabel* StatusBarPanels::panel(int index) const {
  // Out-of-range indices give nullptr, which setPanelText turns into doing nothing and panelText
  // into an empty string.
  return index >= 0 && index < kPanelCount ? panels_[static_cast<std::size_t>(index)] : nullptr;
}

void StatusBarPanels::setPanelText(int panel, const QString& text) {
  if (QLabel* label = this->panel(panel)) label->setText(text);
}

QString StatusBarPanels::panelText(int panel) const {
  const QLabel* label = this->panel(panel);
  return label ? label->text() : QString();
}

}  // namespace lvx::widgets
