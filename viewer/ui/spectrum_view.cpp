/*
 * The FFT page's spectrum widget. It maps between widget pixels and frequencies in cycles per
 * picture, and turns mouse drags and clicks into marks. The spectrum is scaled to fit and centred
 * (shownRect). cyclesAt maps a point to a frequency, toWidget maps a rectangle of frequencies back
 * to widget pixels, and markBetween snaps a drag to whole frequency cells. Press, move and release
 * keep the drag in dragStart_ and dragEnd_ for painting. Release and right-click removal go
 * through setMarks, which repaints and emits marksChanged.
 */
#include "viewer/ui/spectrum_view.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace lvx::viewer {

SpectrumView::SpectrumView(const QImage& spectrum, QWidget* parent) : QWidget(parent), spectrum_(spectrum) {
  // Room for the spectrum at full size, so that each frequency is a pixel.
  setMinimumSize(spectrum_.size().expandedTo(QSize(120, 90)));
  setCursor(Qt::CrossCursor);
  setToolTip(QStringLiteral("Drag or click to mark frequencies to remove; right-click a mark to drop it"));
}

QSize SpectrumView::sizeHint() const { return minimumSize(); }

void SpectrumView::setMarks(std::vector<QRectF> marks) {
  // Every change of the marks ends here, so marksChanged is emitted once for each change.
  marks_ = std::move(marks);
  update();
  emit marksChanged();
}

QRectF SpectrumView::shownRect() const {
  if (spectrum_.isNull()) return {};
  // Fits the spectrum with its aspect kept and centres it. A 256 x 128 spectrum in a 400 x 300
  // widget is shown 400 x 200 with its top at 50.
  const QSizeF shown = QSizeF(spectrum_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
  return QRectF(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
}

// Spectrum pixel X shows the frequency X - floor(width / 2); its centre is
// that frequency exactly.
QPointF SpectrumView::cyclesAt(QPointF pos) const {
  const QRectF r = shownRect();
  // A null spectrum or an empty widget gives (0, 0).
  if (r.isEmpty()) return {};
  const double px = (pos.x() - r.left()) * spectrum_.width() / r.width();
  const double py = (pos.y() - r.top()) * spectrum_.height() / r.height();
  // Width 256: the centre of pixel 128 gives px = 128.5, so 128.5 - 0.5 - 128 = 0. Cell edges fall
  // on half-integers.
  return {px - 0.5 - spectrum_.width() / 2, py - 0.5 - spectrum_.height() / 2};
}

QRectF SpectrumView::toWidget(const QRectF& cycles) const {
  const QRectF r = shownRect();
  const double sx = r.width() / spectrum_.width(), sy = r.height() / spectrum_.height();
  // The inverse of cyclesAt. For width 256, frequency -0.5 maps to 128 spectrum pixels from the
  // left edge, the start of cell 0.
  const double ox = spectrum_.width() / 2 + 0.5, oy = spectrum_.height() / 2 + 0.5;
  return QRectF(r.left() + (cycles.left() + ox) * sx, r.top() + (cycles.top() + oy) * sy, cycles.width() * sx,
                cycles.height() * sy);
}

// The whole frequencies between two points, as a rectangle of whole cells. A
// click marks the frequency under it and its eight neighbours: a pattern
// whose period does not divide the picture spreads into them.
QRectF SpectrumView::markBetween(QPointF a, QPointF b) const {
  // Moves of less than one frequency on both axes count as a click.
  if (std::abs(a.x() - b.x()) < 1 && std::abs(a.y() - b.y()) < 1) {
    const QPointF c(std::round(a.x()), std::round(a.y()));
    // Centre (5, -3) gives the cells 4..6 by -4..-2, with edges at 3.5 and 6.5.
    return QRectF(c - QPointF(1.5, 1.5), QSizeF(3, 3));
  }
  // Both ends are rounded to whole frequencies and widened by half a cell. A drag from 2.3 to 6.8
  // covers 1.5 to 7.5, cells 2 to 7.
  const double left = std::round(std::min(a.x(), b.x())) - 0.5, right = std::round(std::max(a.x(), b.x())) + 0.5;
  const double top = std::round(std::min(a.y(), b.y())) - 0.5, bottom = std::round(std::max(a.y(), b.y())) + 0.5;
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

void SpectrumView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  if (spectrum_.isNull()) return;
  p.drawImage(shownRect(), spectrum_);
  // The 4-pixel minimum can push a mark past the spectrum's edge; the clip keeps it inside.
  p.setClipRect(shownRect());
  // At least 4 pixels wide on the screen, however small the spectrum is shown.
  auto visible = [&](const QRectF& cycles) {
    QRectF r = toWidget(cycles);
    const QPointF c = r.center();
    r.setSize(r.size().expandedTo(QSizeF(4, 4)));
    r.moveCenter(c);
    return r;
  };
  auto draw = [&](const QRectF& cycles) {
    p.setPen(QPen(Qt::red, 1));
    p.setBrush(QColor(255, 0, 0, 90));
    p.drawRect(visible(cycles));
    // Mirror through the centre: (l, t, r, b) becomes (-r, -b, -l, -t), so a mark covering 2..4 is
    // mirrored onto -4..-2.
    const QRectF mirror(QPointF(-cycles.right(), -cycles.bottom()), QPointF(-cycles.left(), -cycles.top()));
    p.setPen(QPen(Qt::red, 1, Qt::DashLine));
    p.setBrush(QColor(255, 0, 0, 50));
    p.drawRect(visible(mirror));
  };
  for (const QRectF& m : marks_) draw(m);
  // The rectangle being dragged is shown before it is committed.
  if (dragging_) draw(markBetween(dragStart_, dragEnd_));
}

void SpectrumView::mousePressEvent(QMouseEvent* event) {
  const QPointF at = cyclesAt(event->position());
  // The right button removes every mark that contains the point in itself or in its mirror.
  // Nothing is emitted if none was hit.
  if (event->button() == Qt::RightButton) {
    const auto hit = [&](const QRectF& m) {
      const QRectF mirror(QPointF(-m.right(), -m.bottom()), QPointF(-m.left(), -m.top()));
      return m.contains(at) || mirror.contains(at);
    };
    const auto before = marks_.size();
    marks_.erase(std::remove_if(marks_.begin(), marks_.end(), hit), marks_.end());
    if (marks_.size() != before) setMarks(std::move(marks_));
    return;
  }
  // A drag can only start on the spectrum, not on the black border around it.
  if (event->button() != Qt::LeftButton || !shownRect().contains(event->position())) return;
  dragging_ = true;
  dragStart_ = dragEnd_ = at;
  update();
}

void SpectrumView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_) return;
  dragEnd_ = cyclesAt(event->position());
  update();
}

void SpectrumView::mouseReleaseEvent(QMouseEvent* event) {
  // A release of another button, or with no drag running, changes nothing.
  if (!dragging_ || event->button() != Qt::LeftButton) return;
  dragging_ = false;
  dragEnd_ = cyclesAt(event->position());
  std::vector<QRectF> marks = marks_;
  // Appended to a copy, so setMarks sees the whole new list and emits marksChanged once.
  marks.push_back(markBetween(dragStart_, dragEnd_));
  setMarks(std::move(marks));
}

}  // namespace lvx::viewer
