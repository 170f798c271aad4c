#pragma once
// The thumbnail grid: uniform cells, each showing a thumbnail file fitted into
// the cell above a band for the file name. The model is just one path per
// cell; a cell's file is decoded only when the cell is painted, through a
// bounded cache, so appending a cell costs next to nothing.

#include "platform/ports.h"
#include "platform/widgets/thumb_cache.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>

#include <vector>

namespace lvx::widgets {

class ThumbGridView : public QAbstractScrollArea, public IThumbGrid {
  Q_OBJECT

 public:
  static constexpr int kBorder = 4;       // between cells and around them
  static constexpr int kBottomGap = 15;   // band under the picture for the name
  static constexpr int kFrameWidth = 2;   // the selection frame
  static constexpr std::int64_t kDefaultCacheBytes = 64 << 20;
  static constexpr int kRangeIntervalMs = 50;

  explicit ThumbGridView(QWidget* parent = nullptr);

  // --- IThumbGrid ------------------------------------------------------------
  void clear() override;
  int imageCount() const override { return static_cast<int>(cells_.size()); }
  void appendImage(const QString& thumbnailFile) override;
  void insertImage(int index, const QString& thumbnailFile) override;
  void replaceImage(int index, const QString& thumbnailFile) override;
  void deleteImage(int index) override;
  QString imageFile(int index) const override;
  int selectedImage() const override { return selected_; }
  // Selects a cell (or -1) and scrolls it into view, without raising imageSelect.
  void setSelectedImage(int index) override;
  int thumbWidth() const override { return thumbWidth_; }
  int thumbHeight() const override { return thumbHeight_; }
  void setThumbSize(int width, int height) override;
  int bottomGap() const override { return kBottomGap; }
  // The cell under a point of the viewport, or -1.
  int imageAtPos(int x, int y) const override;
  void reorderImages(const std::vector<int>& from) override;
  int topImage(int* offset) const override;
  // Scrolls there now, or as soon as enough cells follow to scroll that far
  // (a load still appending them); the user's own scrolling cancels it.
  void scrollToImage(int index, int offset) override;

  // --- geometry ----------------------------------------------------------------
  // Columns that fit a client width: (width - border) / (cell width + border), at least 1.
  static int columnsFor(int clientWidth, int cellWidth);
  int columnCount() const;
  // A cell's rectangle in viewport coordinates (at the current scroll position).
  QRect cellRect(int index) const;
  // Where a thumbnail of `imageSize` is drawn inside a cell at `cell`: fitted
  // into the area above the name band, centred, never enlarged.
  static QRect pictureRect(const QRect& cell, QSize imageSize);

  // --- cache ---------------------------------------------------------------------
  void setCacheLimit(std::int64_t bytes) { cache_.setLimit(bytes); }
  std::int64_t cacheBytes() const { return cache_.bytes(); }
  std::int64_t cacheLimit() const { return cache_.limit(); }
  int cachedCount() const { return cache_.count(); }

 signals:
  // The user picked a cell: a click, or the navigation keys.
  void imageSelect(int idx);
  // After a cell's picture was drawn; left/top is the cell's corner on `painter`.
  void imageDraw(int idx, int left, int top, QPainter* painter);
  void gridMouseMove(int x, int y);
  // Keys the grid does not handle itself (Delete, Enter, ...).
  void gridKeyDown(int key, Qt::KeyboardModifiers modifiers);
  void gridDoubleClick();
  void contextMenuRequested(const QPoint& globalPos);
  // The tooltip of a cell: a handler fills `text` (empty: no tooltip).
  void imageHint(int idx, QString* text);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent* event) override;

 private:
  int rowPitch() const { return thumbHeight_ + kBorder; }
  int columnPitch() const { return thumbWidth_ + kBorder; }
  // Sets the scroll range from the cell count now.
  void updateScrollRange();
  // Sets it now or within kRangeIntervalMs, so a burst of appends updates it
  // a few times per second instead of once per cell.
  void scheduleScrollRange();
  void updateCell(int index);
  void ensureVisible(int index);
  // The decoded picture of a cell, from the cache or the file; null when the
  // file is missing or cannot be decoded.
  QImage picture(const QString& path);
  // The target of a navigation key from the current selection, or -2 when the
  // key is not a navigation key.
  int navigationTarget(int key) const;
  // The last cell of the rows that reach into the viewport.
  int lastVisibleImage() const;
  // Sets the scroll bar without cancelling a wanted position.
  void setScrollValue(int value);

  std::vector<QString> cells_;
  int selected_ = -1;
  int thumbWidth_ = 100;
  int thumbHeight_ = 100;
  ThumbCache cache_{kDefaultCacheBytes};
  QElapsedTimer rangeClock_;
  QTimer rangeTimer_;
  int wantedScroll_ = -1;  // scrollToImage's position, until reached
  bool scrollingItself_ = false;
};

}  // namespace lvx::widgets
