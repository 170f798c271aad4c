#include "platform/image/resample.h"
// Placeholder until the resampler lands.
namespace lvx::image {
QImage resampleLanczos3(const QImage& s, int w, int h) {
  if (s.isNull() || w < 1 || h < 1) return {};
  return s.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
}  // namespace lvx::image
