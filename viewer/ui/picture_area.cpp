/*
 * Shows a picture in a scroll area at a zoom percent, either fitted to the viewport or chosen by
 * the user, and keeps a selection rectangle in picture pixels. zoomedSize gives the drawn size;
 * origin centres it when it is smaller than the viewport and otherwise follows the scroll bars;
 * toViewport and toPicture convert through both. Reduced views draw from ReducedLevels, made at
 * once for small pictures and on a worker thread for large ones, and pictureSerial_ lets a late
 * result for an old picture be dropped. A click zooms in, a right-click zooms out, a drag selects,
 * and a double-click takes back the first click's zoom.
 */
#include "viewer/ui/picture_area.h"

#include "viewer/viewer_zoom.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <memory>

namespace lvx::viewer {
namespace {

const QColor kSilver(192, 192, 192);

}  // namespace

PictureArea::PictureArea(QWidget* parent) : QAbstractScrollArea(parent), background_(kSilver) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(kFrameWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setCursor(Qt::CrossCursor);
}

void PictureArea::setPicture(const QImage& picture) {
  // The selection survives only a same-sized picture. The levels are dropped and the serial is
  // raised, so a worker still making levels for the old picture is ignored. The zoom is kept
  // unless fitting.
  if (picture.size() != picture_.size()) selection_ = QRect();
  picture_ = picture;
  levels_ = ReducedLevels();
  ++pictureSerial_;
  if (fitting_)
    applyZoom(fitZoom(picture_.size(), maximumViewportSize()), QPointF(viewport()->rect().center()));
  updateScrollBars();
  viewport()->update();
}

void PictureArea::showNewPicture(const QImage& picture, ReducedLevels levels) {
  selection_ = QRect();
  picture_ = picture;
  // Levels made ahead are used only when they were made from this very image (same cache key);
  // otherwise they are dropped and made again when needed.
  levels_ = levels.picture().cacheKey() == picture.cacheKey() ? std::move(levels) : ReducedLevels();
  ++pictureSerial_;
  // A new picture is fitted only when it is larger than the viewport; a smaller one shows at 100
  // %. Unlike applyZoom, zoomChanged is emitted even when the value stays the same.
  fitting_ = largerThan(picture_.size(), maximumViewportSize());
  zoom_ = fitting_ ? fitZoom(picture_.size(), maximumViewportSize()) : 100.0;
  updateScrollBars();
  horizontalScrollBar()->setValue(0);
  verticalScrollBar()->setValue(0);
  viewport()->update();
  emit zoomChanged(zoom_);
}

QSize PictureArea::zoomedSize() const {
  // Rounded to whole pixels: 1000 x 600 at 33.3 % gives 333 x 200, since 199.8 rounds up.
  return QSize(static_cast<int>(std::lround(picture_.width() * zoom_ / 100.0)),
               static_cast<int>(std::lround(picture_.height() * zoom_ / 100.0)));
}

QPoint PictureArea::origin() const {
  const QSize z = zoomedSize();
  const QSize v = viewport()->size();
  // A zoomed width of 333 in a 500-wide viewport starts at (500 - 333) / 2 = 83; a wider picture
  // starts left of 0 by the scroll value.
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
  // Two passes, because a bar that appears can make the other one needed. A picture exactly as
  // wide as the viewport but taller needs a vertical bar, which narrows the view, and so in the
  // second pass it needs a horizontal bar too.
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
  fitting_ = false;
  applyZoom(percent, anchor);
}

void PictureArea::applyZoom(double percent, QPointF anchor) {
  // The zoom is held between kSmallestZoom and the last zoom step. An unchanged value returns
  // early, so nothing scrolls and no signal is sent.
  percent = std::clamp(percent, kSmallestZoom, kZoomSteps.back());
  if (percent == zoom_) return;
  // The picture point under the anchor is taken before the zoom changes, because toPicture uses
  // the current zoom and origin. For example, viewport x 200 over picture x 150 at 100 %, zoomed
  // to 200 %, gives now.x 300 and a scroll of 100. When the new size fits, the range is 0 and the
  // origin centres the picture instead.
  const QPointF fixed = toPicture(anchor);
  zoom_ = percent;
  updateScrollBars();
  // Scroll so that the same picture point lies under the anchor again.
  const QPointF now = fixed * (zoom_ / 100.0);
  horizontalScrollBar()->setValue(static_cast<int>(std::lround(now.x() - anchor.x())));
  verticalScrollBar()->setValue(static_cast<int>(std::lround(now.y() - anchor.y())));
  viewport()->update();
  emit zoomChanged(zoom_);
}

void PictureArea::zoomIn() { setZoom(nextZoomStep(zoom_, true)); }

void PictureArea::zoomOut() { setZoom(nextZoomStep(zoom_, false)); }

void PictureArea::fit() {
  fitting_ = true;
  applyZoom(fitZoom(picture_.size(), maximumViewportSize()), QPointF(viewport()->rect().center()));
  // Run again because applyZoom returns early when the fitting zoom equals the current one, and
  // the ranges must still follow a changed viewport.
  updateScrollBars();
}

void PictureArea::setFullScreenLook(bool on) {
  background_ = on ? QColor(Qt::black) : kSilver;
  setFrameStyle(on ? QFrame::NoFrame : QFrame::Panel | QFrame::Sunken);
  setLineWidth(on ? 0 : kFrameWidth);
  viewport()->update();
}

void PictureArea::setSelection(const QRect& rect) {
  // The selection is kept normalized and inside the picture; a rectangle wholly outside becomes
  // empty and is not drawn.
  selection_ = rect.normalized().intersected(picture_.rect());
  viewport()->update();
}

void PictureArea::needLevels() {
  if (!levels_.isEmpty() || picture_.isNull()) return;
  // Small pictures get their levels at once. The serial check stops a large picture from being
  // handed to a second worker while the first is still running.
  if (std::int64_t(picture_.width()) * picture_.height() <= kLevelsAtOncePixels) return makeLevels();
  if (levelsAskedFor_ == pictureSerial_) return;
  // A large picture shows at once, drawn from itself, and smoothly once a
  // worker has made its levels: the window thread stays free for the user.
  levelsAskedFor_ = pictureSerial_;
  QPointer<PictureArea> self(this);
  // The worker gets its own copy of the picture. The result comes back as a queued call on qApp's
  // thread and is dropped when the area is gone, the picture has changed, or levels already exist.
  QThreadPool::globalInstance()->start([self, serial = pictureSerial_, picture = picture_] {
    auto levels = std::make_shared<ReducedLevels>(ReducedLevels::of(picture));
    QMetaObject::invokeMethod(
        qApp,
        [self, serial, levels] {
          if (!self || serial != self->pictureSerial_ || !self->levels_.isEmpty()) return;
          self->levels_ = std::move(*levels);
          self->viewport()->update();
        },
        Qt::QueuedConnection);
  });
}

void PictureArea::makeLevels() { levels_ = ReducedLevels::of(picture_); }

void PictureArea::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect exposed = event->rect();
  // The viewport is marked opaque, so every exposed pixel must be filled here, the margins around
  // a smaller picture included.
  painter.fillRect(exposed, background_);
  if (picture_.isNull()) return;
  const QPoint o = origin();
  const QRect target = QRect(o, zoomedSize()).intersected(exposed);
  if (!target.isEmpty()) {
    if (zoom_ == 100.0) {
      // At 100 % the exposed part is copied pixel for pixel, offset by the origin.
      painter.drawImage(target.topLeft(), picture_, target.translated(-o));
    } else if (zoom_ < 100.0) {
      // Reduced: the smallest halving still at least as large, scaled by
      // 1/2 .. 1 with a bilinear filter, only where it shows.
      needLevels();
      double scale = zoom_ / 100.0;
      const QImage* source = &picture_;
      // Until levels exist, the full picture is scaled directly at the zoom.
      if (!levels_.isEmpty()) source = &levels_.levelFor(zoom_, &scale);
      const QRectF shown(target);
      // The source rectangle is the shown part mapped back through the scale and kept inside the
      // source image.
      const QRectF from = QRectF((shown.topLeft() - QPointF(o)) / scale, shown.size() / scale)
                              .intersected(QRectF(source->rect()));
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      painter.setClipRect(target);
      painter.drawImage(QRectF(from.topLeft() * scale + QPointF(o), from.size() * scale), *source, from);
      painter.setClipping(false);
    } else {
      // Enlarged: whole pixels as squares, only the exposed part.
      const double f = zoom_ / 100.0;
      // The source is widened to whole pixels, so the drawn squares can overhang the target and
      // the clip trims them. At 400 %, a target starting 10 px past the origin maps to source x
      // 2.5, widened to 2 and drawn from 8, then clipped at 10.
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
    // bottomRight of a QRect is inclusive, so 1 is added to enclose the last pixel. A solid white
    // line under black dashes keeps the outline visible on any colour.
    const QRectF r(toViewport(selection_.topLeft()), toViewport(selection_.bottomRight() + QPoint(1, 1)));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
  }
  painter.end();
  // Not reached for an empty picture, which returns early after the fill.
  emit picturePainted();
}

bool PictureArea::event(QEvent* event) {
  // NOTE: the ranges are set before the scroll area lays out its bars for the
  // new size; set afterwards, the bars of the old size would stay.
  if (event->type() == QEvent::Resize) {
    if (fitting_ && !picture_.isNull())
      applyZoom(fitZoom(picture_.size(), maximumViewportSize()), QPointF(viewport()->rect().center()));
    updateScrollBars();
  }
  return QAbstractScrollArea::event(event);
}

// The whole viewport is repainted rather than scrolled, because origin is worked out from the
// scroll values.
void PictureArea::scrollContentsBy(int, int) { viewport()->update(); }

void PictureArea::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    pressed_ = true;
    dragging_ = false;
    pressPos_ = event->position().toPoint();
  } else if (event->button() == Qt::RightButton) {
    // A right-click zooms out one step, keeping the clicked point under the mouse, and ends
    // fitting.
    zoomAt(nextZoomStep(zoom_, false), event->position());
  }
}

void PictureArea::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_) return;
  const QPoint pos = event->position().toPoint();
  // A move shorter than the start-drag distance is not a drag, so a slightly shaky click still
  // zooms.
  if (!dragging_ && (pos - pressPos_).manhattanLength() < QApplication::startDragDistance()) return;
  dragging_ = true;
  const QPointF a = toPicture(pressPos_);
  const QPointF b = toPicture(pos);
  // The selection covers every pixel the drag touched. Picture points (2.3, 4.0) and (5.7, 6.2)
  // give corners (2, 4) and (6, 7); the inclusive bottom-right is then (5, 6).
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
  beforeClick_ = {zoom_, fitting_, QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()), selection_};
  clearSelection();
  zoomAt(nextZoomStep(zoom_, true), event->position());
}

void PictureArea::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // The first click of the pair zoomed in: that is taken back.
  pressed_ = false;
  fitting_ = beforeClick_.fitting;
  applyZoom(beforeClick_.zoom, QPointF(viewport()->rect().center()));
  horizontalScrollBar()->setValue(beforeClick_.scroll.x());
  verticalScrollBar()->setValue(beforeClick_.scroll.y());
  setSelection(beforeClick_.selection);
  emit doubleClicked();
}

void PictureArea::wheelEvent(QWheelEvent* event) {
  // Without Ctrl the wheel scrolls. With Ctrl, each event steps one zoom level about the centre,
  // however large its delta; a purely horizontal delta is only accepted.
  if (!(event->modifiers() & Qt::ControlModifier)) return QAbstractScrollArea::wheelEvent(event);
  if (event->angleDelta().y() > 0)
    zoomIn();
  else if (event->angleDelta().y() < 0)
    zoomOut();
  event->accept();
}

}  // namespace lvx::viewer
