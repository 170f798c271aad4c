/*
 * Shows a scrolling grid of thumbnail files, one path per cell in cells_, with an optional
 * selection framed in black. Pictures are decoded on paint through cache_, so only recently
 * painted cells hold memory. The layout is computed from the viewport width, the cell size and
 * kBorder, and the vertical bar alone scrolls it. wantedScroll_ holds a position to reach once
 * enough rows exist and is dropped as soon as the user scrolls, clicks or uses a key. Selection,
 * hints, drawing extras and unhandled keys go out through signals.
 */
#include "platform/widgets/thumb_grid_view.h"

#include "platform/image/byte_source.h"

#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>

namespace lvx::widgets {

ThumbGridView::ThumbGridView(QWidget* parent) : QAbstractScrollArea(parent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  // Mouse tracking makes mouseMoveEvent fire without a button held, for gridMouseMove.
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  // paintEvent fills each exposed rect with white itself, so Qt need not clear the viewport first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  rangeTimer_.setSingleShot(true);
  // Fires once at the end of a throttled interval from scheduleScrollRange, brings the range up to
  // date and starts a new interval.
  connect(&rangeTimer_, &QTimer::timeout, this, [this] {
    updateScrollRange();
    rangeClock_.restart();
  });
}

// --- geometry -----------------------------------------------------------------

int ThumbGridView::columnsFor(int clientWidth, int cellWidth) {
  // Each column takes a cell plus one border, and one border is left at the left edge; e.g. with
  // kBorder 4, a 500 px viewport and 100 px cells give (500 − 4) / 104 = 4 columns. A narrow view
  // still gets one column.
  const int pitch = std::max(1, cellWidth + kBorder);
  return std::max(1, (clientWidth - kBorder) / pitch);
}

int ThumbGridView::columnCount() const { return columnsFor(viewport()->width(), thumbWidth_); }

QRect ThumbGridView::cellRect(int index) const {
  const int cols = columnCount();
  const int row = index / cols;
  const int col = index % cols;
  // Rows are placed in content coordinates and shifted up by the scroll value, so the rect is in
  // viewport coordinates and may lie above or below the view.
  const int top = kBorder + row * rowPitch() - verticalScrollBar()->value();
  return QRect(kBorder + col * columnPitch(), top, thumbWidth_, thumbHeight_);
}

QRect ThumbGridView::pictureRect(const QRect& cell, QSize imageSize) {
  // The bottom kBottomGap pixels of a cell are kept free; the picture is centred in the area above
  // them.
  const QSize area(cell.width(), std::max(0, cell.height() - kBottomGap));
  QSize shown = imageSize;
  if (shown.width() > area.width() || shown.height() > area.height())
    shown = shown.scaled(area, Qt::KeepAspectRatio);
  // Small pictures keep their own size; the bounds keep a degenerate size at 1 px and never past
  // the area.
  shown = shown.expandedTo(QSize(1, 1)).boundedTo(area);
  return QRect(cell.left() + (area.width() - shown.width()) / 2,
               cell.top() + (area.height() - shown.height()) / 2, shown.width(), shown.height());
}

int ThumbGridView::imageAtPos(int x, int y) const {
  const int contentY = y + verticalScrollBar()->value();
  // x is already in viewport coordinates; y is moved into content coordinates before dividing by
  // the pitch.
  if (x < kBorder || contentY < kBorder) return -1;
  const int col = (x - kBorder) / columnPitch();
  const int row = (contentY - kBorder) / rowPitch();
  // A remainder past the cell's width or height lies in the gap between cells.
  if ((x - kBorder) % columnPitch() >= thumbWidth_) return -1;     // in the border
  if ((contentY - kBorder) % rowPitch() >= thumbHeight_) return -1;
  if (col >= columnCount()) return -1;
  // Computed in 64 bits before it is checked against the image count.
  const qint64 index = static_cast<qint64>(row) * columnCount() + col;
  return index < imageCount() ? static_cast<int>(index) : -1;
}

void ThumbGridView::updateScrollRange() {
  rangeTimer_.stop();
  // Rows are rounded up, e.g. 10 images in 4 columns need 3 rows; the bar's range is the content
  // height less one viewport.
  const int rows = (imageCount() + columnCount() - 1) / columnCount();
  const int content = kBorder + rows * rowPitch();
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(0, std::max(0, content - viewport()->height()));
  bar->setPageStep(std::max(1, viewport()->height()));
  bar->setSingleStep(std::max(1, rowPitch() / 4));
  // A wanted position beyond the current maximum is approached as far as possible and kept until
  // enough rows have arrived to reach it.
  if (wantedScroll_ >= 0) {
    setScrollValue(std::min(wantedScroll_, bar->maximum()));
    if (bar->maximum() >= wantedScroll_) wantedScroll_ = -1;
  }
}

void ThumbGridView::setScrollValue(int value) {
  // scrollingItself_ tells scrollContentsBy that this move is the view's own, so wantedScroll_
  // survives it.
  scrollingItself_ = true;
  verticalScrollBar()->setValue(value);
  scrollingItself_ = false;
}

int ThumbGridView::lastVisibleImage() const {
  // Takes the row at the bottom edge and adds rows past it, so it may name images below the view
  // but none that is shown lies after it.
  const int lastRow = (verticalScrollBar()->value() + viewport()->height()) / rowPitch() + 1;
  return std::min(imageCount() - 1, (lastRow + 1) * columnCount() - 1);
}

// Returns the first image of the row at the top of the view and, in *offset, how far the view is
// scrolled into that row; e.g. with kBorder 4 and a row pitch of 120, a scroll of 250 gives row 2
// and offset 6. scrollToImage takes the same pair back.
int ThumbGridView::topImage(int* offset) const {
  if (offset) *offset = 0;
  if (cells_.empty()) return -1;
  const int scroll = verticalScrollBar()->value();
  const int row = std::max(0, scroll - kBorder) / rowPitch();
  if (offset) *offset = scroll - (kBorder + row * rowPitch());
  return std::min(imageCount() - 1, row * columnCount());
}

void ThumbGridView::scrollToImage(int index, int offset) {
  if (index < 0 || index >= imageCount()) return;
  const int row = index / columnCount();
  // Stored rather than applied, since the rows may not exist yet; updateScrollRange applies as
  // much of it as it can now.
  wantedScroll_ = std::max(0, kBorder + row * rowPitch() + offset);
  updateScrollRange();
  viewport()->update();
}

void ThumbGridView::reorderImages(const std::vector<int>& from) {
  // from[i] is the old index of the picture that moves to position i; a list of the wrong length
  // or with an out-of-range index leaves everything unchanged. The selection follows its picture.
  if (static_cast<int>(from.size()) != imageCount()) return;
  std::vector<QString> cells;
  cells.reserve(from.size());
  int selected = -1;
  for (std::size_t i = 0; i < from.size(); ++i) {
    const int old = from[i];
    if (old < 0 || old >= imageCount()) return;
    cells.push_back(cells_[static_cast<std::size_t>(old)]);
    if (old == selected_) selected = static_cast<int>(i);
  }
  cells_ = std::move(cells);
  selected_ = selected;
  viewport()->update();
}

void ThumbGridView::scheduleScrollRange() {
  // Recomputes at most once per kRangeIntervalMs; a call inside an interval starts the single-shot
  // timer for the rest of it, and calls while it runs add nothing.
  if (!rangeClock_.isValid() || rangeClock_.elapsed() >= kRangeIntervalMs) {
    updateScrollRange();
    rangeClock_.restart();
  } else if (!rangeTimer_.isActive()) {
    rangeTimer_.start(static_cast<int>(kRangeIntervalMs - rangeClock_.elapsed()));
  }
}

void ThumbGridView::updateCell(int index) {
  if (index < 0 || index >= imageCount()) return;
  // Grown by the frame width so the selection frame, drawn outside the cell, is repainted too; a
  // cell off screen asks for no repaint.
  const QRect r = cellRect(index).adjusted(-kFrameWidth, -kFrameWidth, kFrameWidth, kFrameWidth);
  if (r.intersects(viewport()->rect())) viewport()->update(r);
}

void ThumbGridView::ensureVisible(int index) {
  if (index < 0 || index >= imageCount()) return;
  // The range is refreshed first so the bar can reach the row. It scrolls up to show the cell with
  // one border above, or down just enough to show it with one border below; a cell already in view
  // leaves the bar alone. setValue goes through the bar directly, so a move here counts as the
  // user's and clears wantedScroll_.
  updateScrollRange();
  const int top = kBorder + (index / columnCount()) * rowPitch();
  QScrollBar* bar = verticalScrollBar();
  if (top - kBorder < bar->value())
    bar->setValue(top - kBorder);
  else if (top + thumbHeight_ + kBorder > bar->value() + viewport()->height())
    bar->setValue(top + thumbHeight_ + kBorder - viewport()->height());
}

// --- model ----------------------------------------------------------------------

void ThumbGridView::clear() {
  cells_.clear();
  selected_ = -1;
  wantedScroll_ = -1;
  // setScrollValue marks the jump to the top as the view's own.
  setScrollValue(0);
  updateScrollRange();
  viewport()->update();
}

void ThumbGridView::appendImage(const QString& thumbnailFile) {
  cache_.remove(thumbnailFile);  // the file may have been rewritten since it was cached
  cells_.push_back(thumbnailFile);
  // Only the new cell is repainted, and the range update is throttled through scheduleScrollRange.
  updateCell(imageCount() - 1);
  scheduleScrollRange();
}

void ThumbGridView::insertImage(int index, const QString& thumbnailFile) {
  // An out-of-range index appends.
  if (index < 0 || index > imageCount()) index = imageCount();
  cache_.remove(thumbnailFile);
  cells_.insert(cells_.begin() + index, thumbnailFile);
  if (selected_ >= index) ++selected_;  // the selection stays on its picture
  // Cells after the last one shown move unseen: no repaint for them (a load
  // sorted by date taken inserts far below the view all the time).
  if (index > lastVisibleImage()) {
    scheduleScrollRange();
    return;
  }
  updateScrollRange();
  viewport()->update();
}

void ThumbGridView::replaceImage(int index, const QString& thumbnailFile) {
  if (index < 0 || index >= imageCount()) return;
  // Both the old and the new path are dropped from the cache, so the cell is decoded afresh.
  cache_.remove(cells_[static_cast<std::size_t>(index)]);
  cache_.remove(thumbnailFile);  // the file may have been rewritten in place
  cells_[static_cast<std::size_t>(index)] = thumbnailFile;
  updateCell(index);
}

void ThumbGridView::deleteImage(int index) {
  if (index < 0 || index >= imageCount()) return;
  cells_.erase(cells_.begin() + index);
  // When the selected picture itself is deleted, the selection stays on the same index and so
  // moves to the next picture, or to the new last one when the deleted picture was last.
  if (cells_.empty())
    selected_ = -1;
  else if (index < selected_)
    --selected_;
  else if (selected_ >= imageCount())
    selected_ = imageCount() - 1;
  // lastVisibleImage is taken on the shortened list: deleting a visible last image n−1 leaves it
  // at n−2, and the +1 still repaints that case.
  if (index > lastVisibleImage() + 1) {
    scheduleScrollRange();
    return;
  }
  updateScrollRange();
  viewport()->update();
}

QString ThumbGridView::imageFile(int index) const {
  return index >= 0 && index < imageCount() ? cells_[static_cast<std::size_t>(index)] : QString();
}

void ThumbGridView::setSelectedImage(int index) {
  // Anything outside -1..count−1 clears the selection; updateCell ignores -1, so a missing old or
  // new cell asks for no repaint.
  if (index < -1 || index >= imageCount()) index = -1;
  const int old = selected_;
  selected_ = index;
  // A place still to be reached (a folder shown again) puts the frame where
  // it was; otherwise the frame is brought into view.
  if (wantedScroll_ < 0) ensureVisible(index);
  updateCell(old);
  updateCell(index);
}

void ThumbGridView::setThumbSize(int width, int height) {
  width = std::max(1, width);
  // The height keeps at least one pixel of picture above the bottom gap.
  height = std::max(kBottomGap + 1, height);
  if (width == thumbWidth_ && height == thumbHeight_) return;
  thumbWidth_ = width;
  thumbHeight_ = height;
  cache_.clear();  // pictures were decoded for the old cell size
  updateScrollRange();
  // After a size change the selection is scrolled back into view.
  ensureVisible(selected_);
  viewport()->update();
}

// --- drawing --------------------------------------------------------------------

QImage ThumbGridView::picture(const QString& path) {
  // A cached null image stands for a failed decode and is returned as is, so a broken file is not
  // read again on every paint.
  if (const QImage* cached = cache_.find(path)) return *cached;
  QImage image;
  // Only a regular file is read: a thumbnail replaced by a FIFO or a device
  // draws as an empty cell instead of blocking the window.
  auto file = image::PictureFile::open(path);
  const std::unique_ptr<QIODevice> device = file ? file->device() : nullptr;
  QImageReader reader(device.get());
  if (device && reader.canRead()) {
    // A file much larger than the cell is decoded reduced (cheap for JPEG).
    const QSize area(thumbWidth_, thumbHeight_ - kBottomGap);
    const QSize size = reader.size();
    // E.g. a 4000×3000 photo for a 160×120 area is read at 160×120; a 300×200 one is read whole
    // and shrunk when drawn.
    if (size.isValid() && (size.width() > 2 * area.width() || size.height() > 2 * area.height()))
      reader.setScaledSize(size.scaled(area, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    if (reader.read(&image)) {
      // Converted once here to a 32-bit format, keeping alpha where there is any, instead of on
      // every paint.
      image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                            : QImage::Format_RGB32);
    } else {
      image = QImage();
    }
  }
  // Unreadable and failed files are cached too, as null images.
  cache_.insert(path, image);
  return image;
}

void ThumbGridView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  // Painting always starts from white, matching WA_OpaquePaintEvent.
  painter.fillRect(event->rect(), Qt::white);
  if (cells_.empty()) return;

  const int cols = columnCount();
  const int scroll = verticalScrollBar()->value();
  // One extra row before and after the exposed rows, so a selection frame reaching into this rect
  // from a neighbouring row is redrawn; each cell is then tested against the rect.
  const int firstRow = std::max(0, (scroll + event->rect().top() - kBorder) / rowPitch() - 1);
  const int lastRow = (scroll + event->rect().bottom()) / rowPitch() + 1;
  const int first = firstRow * cols;
  const int last = std::min(imageCount() - 1, (lastRow + 1) * cols - 1);

  for (int i = first; i <= last; ++i) {
    const QRect cell = cellRect(i);
    const QRect outer = cell.adjusted(-kFrameWidth, -kFrameWidth, kFrameWidth, kFrameWidth);
    if (!outer.intersects(event->rect())) continue;
    const QImage image = picture(cells_[static_cast<std::size_t>(i)]);
    if (!image.isNull()) {
      const QRect target = pictureRect(cell, image.size());
      // Smoothing only when the picture is drawn at a size other than its own.
      painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != image.size());
      painter.drawImage(target, image);
    }
    // The painter's state is saved around the signal so a handler's pen, brush or transform does
    // not carry over to later cells.
    painter.save();
    emit imageDraw(i, cell.left(), cell.top(), &painter);
    painter.restore();
    // The frame is four black bars kFrameWidth thick around the outside of the cell, drawn after
    // the handler's extras so it stays on top.
    if (i == selected_) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(Qt::black);
      const QRect& o = outer;
      painter.drawRect(QRect(o.left(), o.top(), o.width(), kFrameWidth));
      painter.drawRect(QRect(o.left(), o.bottom() - kFrameWidth + 1, o.width(), kFrameWidth));
      painter.drawRect(QRect(o.left(), o.top(), kFrameWidth, o.height()));
      painter.drawRect(QRect(o.right() - kFrameWidth + 1, o.top(), kFrameWidth, o.height()));
    }
  }
}

void ThumbGridView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A new width can change the column count, so the range and the whole view are redone.
  updateScrollRange();
  viewport()->update();
}

void ThumbGridView::scrollContentsBy(int, int) {
  // Repaints the whole viewport; cellRect reads the bar's value, so nothing is moved pixel by
  // pixel.
  if (!scrollingItself_) wantedScroll_ = -1;  // the user scrolled
  viewport()->update();
}

bool ThumbGridView::viewportEvent(QEvent* event) {
  // The hint text comes from imageHint; a point off any cell or an empty answer hides the tip, and
  // passing the cell rect makes the tip go when the pointer leaves the cell. Returning true keeps
  // the base class out of it.
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    QString text;
    const int index = imageAtPos(help->pos().x(), help->pos().y());
    if (index >= 0) emit imageHint(index, &text);
    if (text.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), text, viewport(), cellRect(index));
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

// --- input ------------------------------------------------------------------------

void ThumbGridView::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  wantedScroll_ = -1;  // the user's own choice
  const QPoint p = event->position().toPoint();
  const int index = imageAtPos(p.x(), p.y());
  // A click between cells leaves the selection as it is.
  if (index >= 0) {
    setSelectedImage(index);
    emit imageSelect(index);
  }
  event->accept();
}

void ThumbGridView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Only left double clicks are passed on; the press before them has already selected the cell.
  if (event->button() == Qt::LeftButton) emit gridDoubleClick();
  event->accept();
}

void ThumbGridView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  emit gridMouseMove(p.x(), p.y());
}

void ThumbGridView::contextMenuEvent(QContextMenuEvent* event) {
  // The menu itself is left to the receiver, given a screen position.
  emit contextMenuRequested(event->globalPos());
  event->accept();
}

// Returns the index a navigation key moves to, or -2 for any other key; with no selection every
// navigation key goes to 0 except End.
int ThumbGridView::navigationTarget(int key) const {
  const int n = imageCount();
  const int cols = columnCount();
  const int pageRows = std::max(1, viewport()->height() / rowPitch());
  const int s = selected_;
  switch (key) {
    case Qt::Key_Left:
      return s < 0 ? 0 : std::max(0, s - 1);
    case Qt::Key_Right:
      return s < 0 ? 0 : std::min(n - 1, s + 1);
    case Qt::Key_Up:
      // E.g. with 5 columns, Up from 7 goes to 2; from 3 it stays.
      return s < 0 ? 0 : (s - cols >= 0 ? s - cols : s);
    case Qt::Key_Down:
      if (s < 0) return 0;
      // E.g. 12 images in 5 columns: Down from 8 goes to 11, the end of the short last row; from
      // 11 it stays.
      if (s / cols < (n - 1) / cols) return std::min(n - 1, s + cols);  // a row below exists
      return s;
    case Qt::Key_Home:
      return 0;
    case Qt::Key_End:
      return n - 1;
    case Qt::Key_PageUp:
      // Keeps the column: with 5 columns and a 3-row page, PageUp from 7 goes to max(2, −8) = 2.
      return s < 0 ? 0 : std::max(s % cols, s - pageRows * cols);
    case Qt::Key_PageDown:
      return s < 0 ? 0 : std::min(n - 1, s + pageRows * cols);
    default:
      return -2;
  }
}

void ThumbGridView::keyPressEvent(QKeyEvent* event) {
  const int target = navigationTarget(event->key());
  // Keys other than navigation are passed on through gridKeyDown and still accepted.
  if (target == -2) {
    emit gridKeyDown(event->key(), event->modifiers());
    event->accept();
    return;
  }
  event->accept();
  // With no pictures, or when the key does not move the selection, nothing is selected or
  // signalled.
  if (imageCount() == 0 || target == selected_) return;
  wantedScroll_ = -1;  // the user's own choice
  setSelectedImage(target);
  emit imageSelect(target);
}

}  // namespace lvx::widgets
