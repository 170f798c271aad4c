#pragma once
// The splash window: borderless, 327 x 84, centred on the screen, shown while
// the main window starts (catalog, settings, the remembered folder's load).

#include <QWidget>

namespace lvx::app {

class TForm17 : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 327;
  static constexpr int kHeight = 84;

  // Created hidden; destroyed when closed.
  explicit TForm17(QWidget* parent = nullptr);

  // Shows it centred on the primary screen and paints it at once.
  void showSplash();

  // The splash picture: the program's name on a calm gradient.
  static QImage splashPicture();

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace lvx::app
