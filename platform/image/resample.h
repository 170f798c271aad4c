#pragma once
// Exact Lanczos-3 resampling (separable), for Format_RGB32 and Format_ARGB32.

#include <QImage>

namespace lvx::image {

// Resamples to width x height (both >= 1). Returns a null image when the
// source is null or the size is not positive.
QImage resampleLanczos3(const QImage& source, int width, int height);

// The same for a source about to be replaced by the result: a picture with
// alpha is premultiplied in place rather than in a copy, so afterwards
// `source` may hold it premultiplied. A null result leaves it as it was.
QImage resampleLanczos3Consuming(QImage& source, int width, int height);

}  // namespace lvx::image
