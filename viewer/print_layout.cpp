/*
 * Gives the print rectangle as the picture's size times printer over screen resolution, each axis
 * on its own.
 */
#include "viewer/print_layout.h"

#include <cstdint>

namespace lvx::viewer {

QRect printRect(QSize picture, QSize screenDpi, QSize printerDpi) {
  // A zero screen resolution would divide by zero, so the result is then an empty rectangle.
  if (screenDpi.width() <= 0 || screenDpi.height() <= 0) return {};
  const auto w = std::int64_t(picture.width()) * printerDpi.width() / screenDpi.width();
  const auto h = std::int64_t(picture.height()) * printerDpi.height() / screenDpi.height();
  return QRect(0, 0, static_cast<int>(w), static_cast<int>(h));
}

}  // namespace lvx::viewer
