#pragma once
// The main window's status bar: four sunken panels, 0 (30 px, kept empty),
// 1 (the file count), 2 (100 px, the megabyte figure) and 3 (the rest).

#include "platform/ports.h"

#include <QFrame>

#include <array>

class QLabel;

namespace lvx::widgets {

class StatusBarPanels : public QFrame, public IStatusBar {
  Q_OBJECT

 public:
  static constexpr int kPanelCount = 4;
  static constexpr int kHeight = 20;
  // Widths of panels 0 to 2; panel 3 takes the rest.
  static constexpr std::array<int, 3> kFixedWidths{30, 80, 100};

  explicit StatusBarPanels(QWidget* parent = nullptr);

  // Panels outside 0..3 are ignored.
  void setPanelText(int panel, const QString& text) override;
  QString panelText(int panel) const override;
  QLabel* panel(int index) const;

 private:
  std::array<QLabel*, kPanelCount> panels_{};
};

}  // namespace lvx::widgets
