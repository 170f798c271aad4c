#include "slideshow/slide_fit.h"

#include "platform/image/jpeg.h"

namespace lvx::slideshow {

SurfaceFit fitSurface(int height, int width, QSize screen) {
  SurfaceFit fit;
  if (height < screen.height()) {
    fit.height = height;
    fit.autoSize = false;
  } else {
    fit.height = screen.height();
    fit.autoSize = true;
  }
  if (!stretchesToScreen(width, screen.width())) {
    fit.width = width;
    fit.autoSize = false;
    fit.stretch = false;
  } else {
    fit.width = screen.width();
    fit.autoSize = true;
    fit.stretch = true;
  }
  return fit;
}

QRect slideRect(QSize picture, bool stretch, QSize surface) {
  if (stretch) return QRect(QPoint(0, 0), surface);
  // C++ division truncates toward zero, as the placement wants.
  return QRect(QPoint((surface.width() - picture.width()) / 2, (surface.height() - picture.height()) / 2), picture);
}

int jpegDenominatorFor(int pictureWidth, int pictureHeight, QSize screen) {
  if (!stretchesToScreen(pictureWidth, screen.width())) return 1;
  return image::jpeg::autoDenominator(pictureWidth, pictureHeight, screen.width(), screen.height());
}

}  // namespace lvx::slideshow
