/*
 * Draws a borderless splash entirely in code: a gradient, three offset rounded rectangles and a
 * bold title. showSplash places it at the middle of the primary screen and paints it at once, and
 * each paint event draws a freshly built picture.
 */
#include "app/Unit17.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace lvx::app {

TForm17::TForm17(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
  // Closing the window also frees it.
  setAttribute(Qt::WA_DeleteOnClose);
  // Showing it does not take the focus from other windows.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFixedSize(kWidth, kHeight);
  setWindowTitle(QStringLiteral("Lumivex"));
}

void TForm17::showSplash() {
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    // Centred in the available area; on a 1920-wide area x is (1920 - 327) / 2 = 796.
    move(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
  }
  show();
  raise();
  // repaint draws at once, so the splash is visible even before the event loop runs.
  repaint();
}

QImage TForm17::splashPicture() {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, kWidth, kHeight);
  sky.setColorAt(0.0, QColor(38, 70, 110));
  sky.setColorAt(1.0, QColor(86, 150, 160));
  p.fillRect(image.rect(), sky);

  // A quiet stack of three "thumbnails" at the left.
  p.setPen(QPen(QColor(255, 255, 255, 200), 1.5));
  for (int i = 0; i < 3; ++i) {
    p.setBrush(QColor(255, 255, 255, 40 + 30 * i));
    // Each rectangle moves 7 right and 5 down and grows more opaque; the third sits at (32, 32).
    p.drawRoundedRect(QRectF(18 + 7 * i, 22 + 5 * i, 38, 30), 3, 3);
  }

  QFont title(QStringLiteral("DejaVu Sans"));
  title.setPixelSize(30);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  // The title fills the band from x = 80 to 10 pixels short of the right edge, clear of the
  // thumbnails.
  p.drawText(QRect(80, 0, kWidth - 90, kHeight), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Lumivex"));

  return image;
}

void TForm17::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The picture is rebuilt on every paint.
  p.drawImage(0, 0, splashPicture());
}

}  // namespace lvx::app
