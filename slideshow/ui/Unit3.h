#pragma once
// The slide show window: borderless, black, over the whole screen and above
// every other window while a show plays; hidden (not destroyed) between
// shows. A click on the picture or Escape stops the show; Right or Space
// shows the next picture at once, Left the one before, and P holds the show
// (a small "Paused" mark shows meanwhile) until P again.

#include "slideshow/slide_show.h"
#include "state/main_state.h"

#include <QImage>
#include <QWidget>

class QLabel;

class QScreen;

namespace lvx {

// The display surface (`Image1`): fills the window and draws its picture
// centred on black, in device pixels: at its own size when it fits, else
// scaled down to fit keeping its proportions.
class SlideSurface : public QWidget {
  Q_OBJECT
 public:
  explicit SlideSurface(QWidget* parent = nullptr);
  void setPicture(const QImage& picture);
  const QImage& picture() const { return picture_; }

 signals:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage picture_;
};

class TForm3 : public QWidget, public slideshow::IShowWindow {
  Q_OBJECT
 public:
  static constexpr char kCaption[] = "Form3";

  // `owner`: the main window, whose screen the show covers.
  explicit TForm3(ShowState& state, QWidget* owner = nullptr);

  SlideSurface* Image1;

  // --- as the show drives it ------------------------------------------------------
  // The screen's size in device pixels.
  QSize screenSize() const override;
  void ResizePicture(int height, int width) override;
  void showPicture(const QImage& picture) override;
  void Show() override;
  void Close() override;
  void setShowControl(slideshow::IShowControl* control) override { control_ = control; }
  void showPaused(bool paused) override;

  // The "Paused" mark.
  QLabel* Label1;

  // --- handlers -------------------------------------------------------------------
  // Places the window over the whole screen, above all others.
  void FormActivate();
  // A click on the picture stops the show.
  void Image1Click();
  // Any close request (Escape among them) stops the show; always granted.
  bool FormCloseQuery();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QScreen* targetScreen() const;

  void placePausedMark();

  ShowState& state_;
  slideshow::IShowControl* control_ = nullptr;
};

}  // namespace lvx
