#include "platform/image/placeholder.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>

namespace lvx::image {

QImage placeholderPicture(int width) {
  width = std::clamp(width, 8, 4096);
  // Three quarters of the width, at least 6: width 100 gives 75, width 8 gives 6.
  const int height = std::max(6, width * 3 / 4);
  QImage img(width, height, QImage::Format_RGB32);
  img.fill(QColor(232, 232, 232));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(176, 176, 176), std::max(1, width / 50)));
  p.setBrush(Qt::NoBrush);
  // The half-pixel offset centres the stroke on the outermost pixels.
  p.drawRect(QRectF(0.5, 0.5, width - 1.0, height - 1.0));
  // A quiet "picture" glyph: two hills and a sun, in greys.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(196, 196, 196));
  const double w = width, h = height;
  p.drawPolygon(QPolygonF({QPointF(w * 0.18, h * 0.78), QPointF(w * 0.42, h * 0.40), QPointF(w * 0.60, h * 0.78)}));
  p.drawPolygon(QPolygonF({QPointF(w * 0.45, h * 0.78), QPointF(w * 0.64, h * 0.52), QPointF(w * 0.82, h * 0.78)}));
  p.drawEllipse(QPointF(w * 0.70, h * 0.30), w * 0.07, w * 0.07);
  return img;
}

}  // namespace lvx::image
