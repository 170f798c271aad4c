#pragma once
// The viewer's image area: the picture on a silver background, at a zoom
// factor, with scroll bars when it does not fit. The mouse zooms (a click
// zooms in, a right click out, Ctrl + wheel both ways) and drags a selection
// rectangle, which the editing commands work on.

#include <QAbstractScrollArea>
#include <QImage>
#include <QRect>

namespace lvx::viewer {

class PictureArea : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kFrameWidth = 2;

  explicit PictureArea(QWidget* parent = nullptr);

  // Shows a picture. A picture of another size drops the selection.
  void setPicture(const QImage& picture);
  // Shows a newly opened picture: no selection, 100 %, scrolled to its top-left.
  void showNewPicture(const QImage& picture);
  const QImage& picture() const { return picture_; }

  double zoom() const { return zoom_; }  // percent
  void setZoom(double percent);
  void zoomIn();
  void zoomOut();

  // The selection in picture pixels, inside the picture; empty when none.
  QRect selection() const { return selection_; }
  void setSelection(const QRect& rect);
  void clearSelection() { setSelection(QRect()); }

  // Where picture pixel `p` lies in the viewport, and the reverse.
  QPointF toViewport(QPointF p) const;
  QPointF toPicture(QPointF viewportPoint) const;

 signals:
  // After a paint that drew the picture.
  void picturePainted();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  QSize zoomedSize() const;
  // Top-left of the picture in the viewport: centred when it is smaller.
  QPoint origin() const;
  void updateScrollBars();
  // The zoom step after (or before) the current zoom.
  double nextZoom(bool in) const;
  // Zooms keeping the picture point under `anchor` (viewport) in place.
  void zoomAt(double percent, QPointF anchor);

  QImage picture_;
  QImage reduced_;  // the picture at a zoom below 100 %, made once per zoom
  double zoom_ = 100.0;
  QRect selection_;
  bool pressed_ = false;
  bool dragging_ = false;
  QPoint pressPos_;
};

}  // namespace lvx::viewer
