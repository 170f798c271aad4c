#include "viewer/ui/picture_area.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace lvx::viewer {
namespace {

const QColor kSilver(192, 192, 192);
constexpr std::array kZoomSteps{6.25, 12.5, 25.0, 33.33, 50.0, 66.67, 100.0, 150.0, 200.0,
                                300.0, 400.0, 600.0, 800.0, 1200.0, 1600.0};

}  // namespace

PictureArea::PictureArea(QWidget* parent) : QAbstractScrollArea(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(kFrameWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setCursor(Qt::CrossCursor);
}

void PictureArea::setPicture(const QImage& picture) {
  if (picture.size() != picture_.size()) selection_ = QRect();
  picture_ = picture;
  reduced_ = QImage();
  updateScrollBars();
  viewport()->update();
}

void PictureArea::showNewPicture(const QImage& picture) {
  selection_ = QRect();
  zoom_ = 100.0;
  setPicture(picture);
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
}

QSize PictureArea::zoomedSize() const {
  return QSize(static_cast<int>(std::lround(picture_.width() * zoom_ / 100.0)),
               static_cast<int>(std::lround(picture_.height() * zoom_ / 100.0)));
}

QPoint PictureArea::origin() const {
  const QSize z = zoomedSize();
  const QSize v = viewport()->size();
  const int x = z.width() < v.width() ? (v.width() - z.width()) / 2 : -horizontalScrollBar()->value();
  const int y = z.height() < v.height() ? (v.height() - z.height()) / 2 : -verticalScrollBar()->value();
  return {x, y};
}

QPointF PictureArea::toViewport(QPointF p) const { return p * (zoom_ / 100.0) + QPointF(origin()); }

QPointF PictureArea::toPicture(QPointF v) const { return (v - QPointF(origin())) * (100.0 / zoom_); }

void PictureArea::updateScrollBars() {
  // Scroll bars only where the picture does not fit; each one that shows
  // takes room from the other direction.
  const QSize z = zoomedSize();
  QSize v = maximumViewportSize();
  bool needH = z.width() > v.width();
  bool needV = z.height() > v.height();
  for (int pass = 0; pass < 2; ++pass) {
    v = maximumViewportSize();
    if (needH) v.rheight() -= horizontalScrollBar()->sizeHint().height();
    if (needV) v.rwidth() -= verticalScrollBar()->sizeHint().width();
    needH = z.width() > v.width();
    needV = z.height() > v.height();
  }
  horizontalScrollBar()->setRange(0, needH ? z.width() - v.width() : 0);
  horizontalScrollBar()->setPageStep(std::max(1, v.width()));
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setRange(0, needV ? z.height() - v.height() : 0);
  verticalScrollBar()->setPageStep(std::max(1, v.height()));
  verticalScrollBar()->setSingleStep(20);
}

void PictureArea::setZoom(double percent) {
  zoomAt(percent, QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

void PictureArea::zoomAt(double percent, QPointF anchor) {
  percent = std::clamp(percent, kZoomSteps.front(), kZoomSteps.back());
  if (percent == zoom_) return;
  const QPointF fixed = toPicture(anchor);
  zoom_ = percent;
  reduced_ = QImage();
  updateScrollBars();
  // Scroll so that the same picture point lies under the anchor again.
  const QPointF now = fixed * (zoom_ / 100.0);
  horizontalScrollBar()->setValue(static_cast<int>(std::lround(now.x() - anchor.x())));
  verticalScrollBar()->setValue(static_cast<int>(std::lround(now.y() - anchor.y())));
  viewport()->update();
}

double PictureArea::nextZoom(bool in) const {
  if (in) {
    for (double step : kZoomSteps)
      if (step > zoom_ + 0.01) return step;
  } else {
    for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
      if (*it < zoom_ - 0.01) return *it;
  }
  return zoom_;
}

void PictureArea::zoomIn() { setZoom(nextZoom(true)); }

void PictureArea::zoomOut() { setZoom(nextZoom(false)); }

void PictureArea::setSelection(const QRect& rect) {
  selection_ = rect.normalized().intersected(picture_.rect());
  viewport()->update();
}

void PictureArea::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect exposed = event->rect();
  painter.fillRect(exposed, kSilver);
  if (picture_.isNull()) return;
  const QPoint o = origin();
  const QRect target = QRect(o, zoomedSize()).intersected(exposed);
  if (!target.isEmpty()) {
    if (zoom_ == 100.0) {
      painter.drawImage(target.topLeft(), picture_, target.translated(-o));
    } else if (zoom_ < 100.0) {
      if (reduced_.isNull())
        reduced_ = picture_.scaled(zoomedSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      painter.drawImage(target.topLeft(), reduced_, target.translated(-o));
    } else {
      // Enlarged: whole pixels as squares, only the exposed part.
      const double f = zoom_ / 100.0;
      const QRect source = QRectF(QPointF(target.topLeft() - o) / f, QSizeF(target.size()) / f)
                               .toAlignedRect()
                               .intersected(picture_.rect());
      const QRectF drawn(QPointF(source.topLeft()) * f + QPointF(o), QSizeF(source.size()) * f);
      painter.setClipRect(target);
      painter.drawImage(drawn, picture_, source);
      painter.setClipping(false);
    }
  }
  if (!selection_.isEmpty()) {
    const QRectF r(toViewport(selection_.topLeft()), toViewport(selection_.bottomRight() + QPoint(1, 1)));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
  }
  painter.end();
  emit picturePainted();
}

bool PictureArea::event(QEvent* event) {
  // NOTE: the ranges are set before the scroll area lays out its bars for the
  // new size; set afterwards, the bars of the old size would stay.
  if (event->type() == QEvent::Resize) updateScrollBars();
  return QAbstractScrollArea::event(event);
}

void PictureArea::scrollContentsBy(int, int) { viewport()->update(); }

void PictureArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressed_ = true;
    dragging_ = false;
    pressPos_ = event->position().toPoint();
  } else if (event->button() == Qt::RightButton) {
    zoomAt(nextZoom(false), event->position());
  }
}

void PictureArea::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return;
  const QPoint pos = event->position().toPoint();
  if (!dragging_ && (pos - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
  dragging_ = true;
  const QPointF a = toPicture(pressPos_);
  const QPointF b = toPicture(pos);
  const QPoint topLeft(static_cast<int>(std::floor(std::min(a.x(), b.x()))),
                       static_cast<int>(std::floor(std::min(a.y(), b.y()))));
  const QPoint bottomRight(static_cast<int>(std::ceil(std::max(a.x(), b.x()))),
                           static_cast<int>(std::ceil(std::max(a.y(), b.y()))));
  setSelection(QRect(topLeft, bottomRight - QPoint(1, 1)));
}

void PictureArea::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  if (dragging_) return;
  // A click without a drag: drop the selection and zoom in there.
  clearSelection();
  zoomAt(nextZoom(true), event->position());
}

void PictureArea::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) return QAbstractScrollArea::wheelEvent(event);
  if (event->angleDelta().y() > 0)
    zoomIn();
  else if (event->angleDelta().y() < 0)
    zoomOut();
  event->accept();
}

}  // namespace lvx::viewer
