#include "slideshow/ui/Unit3.h"

#include "slideshow/slide_fit.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace lvx {

// --- display surface ---------------------------------------------------------------

SlideSurface::SlideSurface(QWidget* parent) : QWidget(parent) {
  // Every pixel is painted: no background erase before each picture.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SlideSurface::setPicture(const QImage& picture) {
  picture_ = picture;
  update();
}

void SlideSurface::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (picture_.isNull()) return;
  // Placed in device pixels, drawn in logical ones: a picture tagged with the
  // screen's pixel ratio lands one pixel on one pixel of the screen.
  const qreal ratio = devicePixelRatioF();
  if (picture_.devicePixelRatio() != ratio) picture_.setDevicePixelRatio(ratio);
  const QSize surface = (QSizeF(size()) * ratio).toSize();
  const QRect target = slideshow::slideRect(slideshow::shownSize(picture_.size(), surface), surface);
  const QPointF topLeft = QPointF(target.topLeft()) / ratio;
  if (target.size() == picture_.size()) {
    p.drawImage(topLeft, picture_);  // a slide comes fitted to the screen already
  } else {
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(topLeft, QSizeF(target.size()) / ratio), picture_);
  }
}

void SlideSurface::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
  QWidget::mouseReleaseEvent(event);
}

// --- window -----------------------------------------------------------------------------

TForm3::TForm3(ShowState& state, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), state_(state) {
  setWindowTitle(QString::fromLatin1(kCaption));
  setObjectName(QStringLiteral("Form3"));
  // Closing it hides it; it is never the window whose closing ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  setAutoFillBackground(true);
  setFocusPolicy(Qt::StrongFocus);

  Image1 = new SlideSurface(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Image1);
  connect(Image1, &SlideSurface::clicked, this, &TForm3::Image1Click);

  Label1 = new QLabel(QStringLiteral("Paused"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setStyleSheet(QStringLiteral("QLabel { color: white; background: rgba(0, 0, 0, 160); padding: 4px 10px; "
                                       "border-radius: 4px; }"));
  Label1->setAttribute(Qt::WA_TransparentForMouseEvents);  // a click still stops the show
  Label1->adjustSize();
  Label1->hide();
}

void TForm3::showPaused(bool paused) {
  Label1->setVisible(paused);
  if (paused) {
    placePausedMark();
    Label1->raise();
  }
}

void TForm3::placePausedMark() {
  constexpr int kMargin = 16;
  Label1->move(width() - Label1->width() - kMargin, kMargin);
}

void TForm3::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  placePausedMark();
}

QScreen* TForm3::targetScreen() const {
  if (QWidget* owner = parentWidget(); owner != nullptr && owner->screen() != nullptr) return owner->screen();
  return QGuiApplication::primaryScreen();
}

QSize TForm3::screenSize() const {
  const QScreen* s = targetScreen();
  if (s == nullptr) return QSize(1280, 800);
  return (QSizeF(s->geometry().size()) * s->devicePixelRatio()).toSize();
}

void TForm3::ResizePicture(int height, int width) {
  // NOTE: the surface fits each picture by the picture's own size when it
  // paints it, so nothing is set ahead: the last picture, still drawn while
  // the next one loads, keeps its own fit.
  (void)height;
  (void)width;
}

void TForm3::showPicture(const QImage& picture) {
  Image1->setPicture(picture);
  if (isVisible()) Image1->repaint();  // on the screen before the pause begins
}

void TForm3::Show() {
  if (const QScreen* s = targetScreen()) setGeometry(s->geometry());
  showFullScreen();
  raise();
  activateWindow();
}

void TForm3::Close() { close(); }

void TForm3::FormActivate() {
  if (const QScreen* s = targetScreen(); s != nullptr && geometry() != s->geometry()) setGeometry(s->geometry());
  raise();
}

void TForm3::Image1Click() {
  state_.SlideShowRunning = 0;
  close();
}

bool TForm3::FormCloseQuery() {
  state_.SlideShowRunning = 0;
  return true;
}

bool TForm3::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QWidget::event(e);
}

void TForm3::keyPressEvent(QKeyEvent* e) {
  // Escape closes the window.
  if (e->key() == Qt::Key_Escape) {
    close();
    return;
  }
  const bool plain = !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (control_ && plain) {
    switch (e->key()) {
      case Qt::Key_Right:
      case Qt::Key_Space: control_->nextSlide(); return;
      case Qt::Key_Left: control_->previousSlide(); return;
      case Qt::Key_P: control_->togglePause(); return;
      default: break;
    }
  }
  QWidget::keyPressEvent(e);
}

void TForm3::closeEvent(QCloseEvent* e) {
  if (FormCloseQuery())
    e->accept();  // hides the window
  else
    e->ignore();
}

}  // namespace lvx
