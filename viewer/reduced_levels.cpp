/*
 * Builds a chain of halved copies of a picture and picks which one to draw at a given zoom. halved
 * brings the picture to 32-bit RGB or premultiplied ARGB and averages each 2 x 2 block with mean4.
 * ReducedLevels::of keeps halving while the shorter side is at least twice kSmallestSide. levelFor
 * turns a zoom percentage into a level index and the scale left over.
 */
#include "viewer/reduced_levels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace lvx::viewer {
namespace {

// The mean of four pixels, channel by channel, two channels at a time.
inline std::uint32_t mean4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  // Masking with 0x00FF00FF leaves two channels 16 bits apart. Four 8-bit values plus 2 sum to at
  // most 1022, so neither channel spills into the other, and the +2 rounds the division by 4 to
  // the nearest value.
  constexpr std::uint32_t kEven = 0x00FF00FFu;
  const std::uint32_t lo = ((a & kEven) + (b & kEven) + (c & kEven) + (d & kEven) + 0x00020002u) >> 2;
  const std::uint32_t hi = (((a >> 8) & kEven) + ((b >> 8) & kEven) + ((c >> 8) & kEven) + ((d >> 8) & kEven) +
                            0x00020002u) >> 2;
  // The mask drops the bits that the shift moved from each upper channel into the spare byte below
  // it.
  return (lo & kEven) | ((hi & kEven) << 8);
}

}  // namespace

QImage halved(const QImage& picture) {
  if (picture.isNull()) return {};
  QImage source = picture;
  if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32_Premultiplied)
    source = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                             : QImage::Format_RGB32);
  const int w = source.width();
  const int h = source.height();
  const int hw = std::max(1, (w + 1) / 2);
  const int hh = std::max(1, (h + 1) / 2);
  QImage out(hw, hh, source.format());
  if (out.isNull()) return {};
  for (int y = 0; y < hh; ++y) {
    const auto* r0 = reinterpret_cast<const std::uint32_t*>(source.constScanLine(2 * y));
    // On an odd height the last row is paired with itself.
    const auto* r1 = reinterpret_cast<const std::uint32_t*>(source.constScanLine(std::min(2 * y + 1, h - 1)));
    auto* o = reinterpret_cast<std::uint32_t*>(out.scanLine(y));
    const int pairs = w / 2;
    for (int x = 0; x < pairs; ++x) o[x] = mean4(r0[2 * x], r0[2 * x + 1], r1[2 * x], r1[2 * x + 1]);
    // An odd last column repeats its own two pixels, so its mean is just the vertical average.
    if (w % 2) o[pairs] = mean4(r0[w - 1], r0[w - 1], r1[w - 1], r1[w - 1]);
  }
  return out;
}

ReducedLevels ReducedLevels::of(const QImage& picture) {
  ReducedLevels levels;
  if (picture.isNull()) return levels;
  levels.levels_.push_back(picture);
  // Example: 300x200 has a shorter side of 200 >= 128, so it halves to 150x100; 100 < 128 stops
  // there, giving two levels.
  while (std::min(levels.levels_.back().width(), levels.levels_.back().height()) >= 2 * kSmallestSide) {
    QImage next = halved(levels.levels_.back());
    if (next.isNull()) break;
    levels.levels_.push_back(std::move(next));
  }
  return levels;
}

const QImage& ReducedLevels::picture() const {
  static const QImage kNone;
  return levels_.empty() ? kNone : levels_.front();
}

const QImage& ReducedLevels::levelFor(double zoom, double* scale) const {
  static const QImage kNone;
  if (levels_.empty()) {
    if (scale) *scale = 1.0;
    return kNone;
  }
  const double z = std::clamp(zoom / 100.0, 1e-6, 1.0);
  // Level k is 1/2^k of the picture; take the largest k with 1/2^k >= z.
  int k = static_cast<int>(std::floor(std::log2(1.0 / z) + 1e-9));
  // Example: zoom 30 % gives z = 0.3 and log2(3.33) = 1.74, so k = 1, and scale = 0.3 * w / (w /
  // 2) = 0.6.
  k = std::clamp(k, 0, count() - 1);
  const QImage& level = levels_[static_cast<std::size_t>(k)];
  // The level's own size against the picture's (odd sides round up).
  if (scale) *scale = z * double(levels_.front().width()) / double(level.width());
  return level;
}

}  // namespace lvx::viewer
