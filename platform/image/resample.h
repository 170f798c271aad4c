#pragma once
// Exact Lanczos-3 resampling (separable), for Format_RGB32 and Format_ARGB32.

#include <QImage>
#include <QSize>

#include <cstdint>

namespace lvx::image {

class Interrupt;

// The intermediate picture of a resample that changes both sides is made a
// band of output rows at a time when it would be larger than this; the
// result is the same.
inline constexpr std::int64_t kMaxIntermediateBytes = std::int64_t(16) << 20;

// Resamples to width x height (both >= 1). Returns a null image when the
// source is null, the size is not positive or `interrupt` stopped it (it is
// asked between output rows).
QImage resampleLanczos3(const QImage& source, int width, int height, Interrupt* interrupt = nullptr,
                        std::int64_t maxIntermediateBytes = kMaxIntermediateBytes);

// The same for a source about to be replaced by the result: a picture with
// alpha is premultiplied in place rather than in a copy, so afterwards
// `source` may hold it premultiplied. A null result leaves it as it was,
// unless `interrupt` stopped it: then `source` may be partly premultiplied.
QImage resampleLanczos3Consuming(QImage& source, int width, int height, Interrupt* interrupt = nullptr);

// The memory a resample from `from` to `to` takes besides its source: the
// result, the intermediate, the weights and, when `copiesSource`, a
// converted copy of the source.
std::int64_t resampleBytes(QSize from, QSize to, bool copiesSource = false);

}  // namespace lvx::image
