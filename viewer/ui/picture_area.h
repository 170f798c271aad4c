#pragma once
// The viewer's image area: the picture on a silver background (black in full
// screen), at a zoom factor, with scroll bars when it does not fit. The mouse
// zooms (a click zooms in, a right click out, Ctrl + wheel both ways; the
// wheel alone scrolls) and drags a selection rectangle, which the editing
// commands work on; a double-click asks for full screen. A picture larger
// than the area can be fitted into it, and stays fitted as the area changes
// size until the user zooms.
//
// Reduced views are drawn from halvings of the picture (ReducedLevels) with a
// fast filter, and only the part that shows, so a large picture zooms and
// scrolls at once; enlarged views draw whole pixels as squares.

#include "viewer/reduced_levels.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QRect>

#include <cstdint>

namespace lvx::viewer {

class PictureArea : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kFrameWidth = 2;
  // Pictures up to this many pixels get their reduced levels at once when a
  // reduced view needs them; larger ones on a worker thread, shown drawn from
  // themselves meanwhile.
  static constexpr std::int64_t kLevelsAtOncePixels = 4'000'000;

  explicit PictureArea(QWidget* parent = nullptr);

  // Shows a picture (an edit): a picture of another size drops the selection;
  // a fitted view fits the new picture.
  void setPicture(const QImage& picture);
  // Shows a newly opened picture: no selection, scrolled to its top-left,
  // fitted when it is larger than the area, else at 100 %. `levels`, when
  // given, are the picture's reduced levels made ahead.
  void showNewPicture(const QImage& picture, ReducedLevels levels = {});
  const QImage& picture() const { return picture_; }

  double zoom() const { return zoom_; }  // percent
  void setZoom(double percent);
  void zoomIn();
  void zoomOut();
  // The whole picture in the area (never above 100 %), kept as the area
  // changes size, until the user zooms.
  void fit();
  bool fitting() const { return fitting_; }

  // Full screen: black around the picture and no frame.
  void setFullScreenLook(bool on);

  // The selection in picture pixels, inside the picture; empty when none.
  QRect selection() const { return selection_; }
  void setSelection(const QRect& rect);
  void clearSelection() { setSelection(QRect()); }

  // Where picture pixel `p` lies in the viewport, and the reverse.
  QPointF toViewport(QPointF p) const;
  QPointF toPicture(QPointF viewportPoint) const;

  // The reduced levels made so far (tests look at them).
  const ReducedLevels& levels() const { return levels_; }

 signals:
  // After a paint that drew the picture.
  void picturePainted();
  void zoomChanged(double percent);
  // A double-click on the picture (the click's zoom is taken back first).
  void doubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  QSize zoomedSize() const;
  // Top-left of the picture in the viewport: centred when it is smaller.
  QPoint origin() const;
  void updateScrollBars();
  // Zooms keeping the picture point under `anchor` (viewport) in place; the
  // view is no longer fitted.
  void zoomAt(double percent, QPointF anchor);
  void applyZoom(double percent, QPointF anchor);
  // Makes the reduced levels now (small pictures) or right after this paint.
  void needLevels();
  void makeLevels();

  QImage picture_;
  ReducedLevels levels_;
  std::uint64_t pictureSerial_ = 0;  // counts the pictures shown
  std::uint64_t levelsAskedFor_ = 0;  // the picture whose levels a worker makes
  double zoom_ = 100.0;
  bool fitting_ = false;
  QColor background_;
  QRect selection_;
  bool pressed_ = false;
  bool dragging_ = false;
  QPoint pressPos_;
  // What a click changed, taken back when the click turns out to be the
  // first half of a double-click.
  struct BeforeClick {
    double zoom = 100.0;
    bool fitting = false;
    QPoint scroll;
    QRect selection;
  };
  BeforeClick beforeClick_;
};

}  // namespace lvx::viewer
