#pragma once
// The neutral picture shown for a file that cannot be decoded: a light grey
// frame with a quiet "picture" glyph, a quarter taller than wide.

#include <QImage>

namespace lvx::image {

// `width` is kept within 8 .. 4096 pixels.
QImage placeholderPicture(int width);

}  // namespace lvx::image
