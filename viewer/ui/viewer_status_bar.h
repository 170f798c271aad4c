#pragma once
// The viewer's status bar: panels 0 (30 px, kept empty), 1 (the picture's
// place among the grid's pictures and the zoom, as wide as its text), 2 (80 px
// or what its text needs, the picture's size) and 3 (the file name, or a
// progress bar while a processing command runs).

#include "platform/ports.h"

#include <QFrame>

#include <array>

class QLabel;
class QProgressBar;
class QStackedWidget;

namespace lvx::viewer {

class ViewerStatusBar : public QFrame, public IStatusBar {
  Q_OBJECT

 public:
  static constexpr int kPanelCount = 4;
  static constexpr int kHeight = 20;
  static constexpr std::array<int, 3> kFixedWidths{30, 40, 80};

  explicit ViewerStatusBar(QWidget* parent = nullptr);

  void setPanelText(int panel, const QString& text) override;
  QString panelText(int panel) const override;

  // Panel 3 cleared and shown as a progress bar at 0.
  void showProgress();
  void setProgress(int percent);
  // Panel 3 as plain text again.
  void showText();
  bool showsProgress() const;
  QProgressBar* progressBar() const { return progress_; }

 private:
  std::array<QLabel*, kPanelCount> panels_{};
  QStackedWidget* panel3_ = nullptr;
  QProgressBar* progress_ = nullptr;
};

}  // namespace lvx::viewer
