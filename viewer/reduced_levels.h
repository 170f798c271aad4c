#pragma once
// A picture halved again and again, for drawing it reduced on the screen:
// level k is the picture at 1 / 2^k, each pixel the mean of the 2 x 2 pixels
// above it. A view reduced to z draws the smallest level still at least z
// large, scaled by a factor between 1/2 and 1 with a fast (bilinear) filter,
// so every picture pixel counts and nothing shimmers, at the cost of one
// pass over the picture when it is shown. (Saved pixels are resampled with
// Lanczos-3 elsewhere; this is for the screen only.)

#include <QImage>

#include <vector>

namespace lvx::viewer {

// The mean of each 2 x 2 block (a last odd row or column counts alone).
// Format_RGB32 stays RGB32; pictures with alpha become premultiplied ARGB32.
QImage halved(const QImage& picture);

class ReducedLevels {
 public:
  // Levels stop once a side would drop below this.
  static constexpr int kSmallestSide = 64;

  ReducedLevels() = default;
  // Makes every level of `picture` (level 0 is the picture itself).
  static ReducedLevels of(const QImage& picture);

  bool isEmpty() const { return levels_.empty(); }
  const QImage& picture() const;
  // The level to draw at `zoom` (percent; below 100): the smallest one at
  // least that large, and in `scale` what it is drawn at (1/2 .. 1).
  const QImage& levelFor(double zoom, double* scale) const;
  int count() const { return static_cast<int>(levels_.size()); }
  const QImage& level(int k) const { return levels_[static_cast<std::size_t>(k)]; }

 private:
  std::vector<QImage> levels_;
};

}  // namespace lvx::viewer
