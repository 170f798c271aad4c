#pragma once
// The FFT page's spectrum: the picture's centred power spectrum, on which the
// user drags rectangles (or clicks single frequencies) to remove. Marks are
// kept in cycles per picture (see effects::FftParams) and drawn with their
// mirror images through the centre, which are removed with them.

#include <QImage>
#include <QRectF>
#include <QWidget>

#include <vector>

namespace lvx::viewer {

class SpectrumView : public QWidget {
  Q_OBJECT
 public:
  explicit SpectrumView(const QImage& spectrum, QWidget* parent = nullptr);

  const std::vector<QRectF>& marks() const { return marks_; }
  void setMarks(std::vector<QRectF> marks);

  // The frequency (in cycles per picture) under a point of the widget.
  QPointF cyclesAt(QPointF pos) const;

  QSize sizeHint() const override;

 signals:
  void marksChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QRectF shownRect() const;  // where the spectrum is drawn
  QRectF toWidget(const QRectF& cycles) const;
  QRectF markBetween(QPointF a, QPointF b) const;

  QImage spectrum_;
  std::vector<QRectF> marks_;
  bool dragging_ = false;
  QPointF dragStart_;
  QPointF dragEnd_;
};

}  // namespace lvx::viewer
