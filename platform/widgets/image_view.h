#pragma once
// A picture view: one image centred on a white background inside a sunken
// frame, reduced (smoothly) to fit when it is larger than the view, small
// pictures shown at 100%.

#include "platform/ports.h"

#include <QImage>
#include <QFrame>

namespace lvx::widgets {

class ImageView : public QFrame, public IImageView {
  Q_OBJECT

 public:
  explicit ImageView(QWidget* parent = nullptr);

  void clear() override;
  void setBackgroundWhite() override;
  void setImage(const QImage& image) override;
  QImage image() const override { return image_; }
  // The size pictures are fitted into (inside the frame).
  QSize viewSize() const override { return contentsRect().size(); }

  // Where a picture of `imageSize` is drawn in a view of `viewSize`.
  static QRect fittedRect(QSize imageSize, QSize viewSize);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
  QImage scaled_;  // image_ reduced for the last drawn size
  QColor background_ = Qt::white;
};

}  // namespace lvx::widgets
