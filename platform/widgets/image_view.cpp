/*
 * Draws one picture centred in the frame: as is when it fits, otherwise shrunk smoothly, with the
 * shrunk copy kept in scaled_ and reused until the picture or the drawn size changes.
 */
#include "platform/widgets/image_view.h"

#include <QPainter>
#include <QPaintEvent>

namespace lvx::widgets {

ImageView::ImageView(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setMinimumSize(1, 1);
}

void ImageView::clear() {
  image_ = QImage();
  scaled_ = QImage();
  update();
}

void ImageView::setBackgroundWhite() {
  background_ = Qt::white;
  update();
}

void ImageView::setImage(const QImage& image) {
  image_ = image;
  scaled_ = QImage();
  update();
}

// E.g. 800×600 in a 400×400 view is scaled to 400×300 and placed at (0, 50); a 100×50 picture is
// not enlarged and sits at (150, 175). The 1×1 floor keeps a very thin picture from scaling to
// nothing.
QRect ImageView::fittedRect(QSize imageSize, QSize viewSize) {
  QSize shown = imageSize;
  if (shown.width() > viewSize.width() || shown.height() > viewSize.height())
    shown = shown.scaled(viewSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  return QRect((viewSize.width() - shown.width()) / 2, (viewSize.height() - shown.height()) / 2,
               shown.width(), shown.height());
}

void ImageView::paintEvent(QPaintEvent* event) {
  {
    // This painter is ended at the closing brace, before QFrame::paintEvent opens its own painter
    // on the same widget.
    QPainter painter(this);
    painter.fillRect(contentsRect(), background_);
  }
  QFrame::paintEvent(event);  // the frame
  if (image_.isNull()) return;
  QPainter painter(this);
  painter.setClipRect(contentsRect());
  const QRect target = fittedRect(image_.size(), viewSize()).translated(contentsRect().topLeft());
  if (target.size() == image_.size()) {
    painter.drawImage(target.topLeft(), image_);
    return;
  }
  if (scaled_.size() != target.size())
    scaled_ = image_.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  painter.drawImage(target.topLeft(), scaled_);
}

}  // namespace lvx::widgets
