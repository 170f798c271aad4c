#include "slideshow/slide_fit.h"

#include "platform/image/jpeg.h"

#include <algorithm>
#include <cstdint>

namespace lvx::slideshow {

QSize shownSize(QSize picture, QSize screen) {
  if (picture.width() <= screen.width() && picture.height() <= screen.height()) return picture;
  const std::int64_t pw = picture.width(), ph = picture.height();
  const std::int64_t sw = screen.width(), sh = screen.height();
  if (pw <= 0 || ph <= 0 || sw <= 0 || sh <= 0) return {};
  // The side that meets the screen first is the one whose ratio is smaller.
  auto rounded = [](std::int64_t num, std::int64_t den) { return static_cast<int>(std::max<std::int64_t>(1, (2 * num + den) / (2 * den))); };
  if (pw * sh >= ph * sw) return {static_cast<int>(sw), rounded(ph * sw, pw)};
  return {rounded(pw * sh, ph), static_cast<int>(sh)};
}

QRect slideRect(QSize shown, QSize surface) {
  // C++ division truncates toward zero, as the placement wants.
  return QRect(QPoint((surface.width() - shown.width()) / 2, (surface.height() - shown.height()) / 2), shown);
}

int jpegDenominatorFor(int pictureWidth, int pictureHeight, QSize screen) {
  const QSize shown = shownSize(QSize(pictureWidth, pictureHeight), screen);
  if (shown == QSize(pictureWidth, pictureHeight)) return 1;
  return image::jpeg::autoDenominator(pictureWidth, pictureHeight, shown.width(), shown.height());
}

}  // namespace lvx::slideshow
