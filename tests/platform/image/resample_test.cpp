/*
 * Checks resampleLanczos3 against an independent double-precision Lanczos-3 reference on random
 * noise, over a table of sizes that covers reductions, enlargements, single pixels and odd widths.
 * Further tests require flat colours to come out exactly unchanged, transparent edges to keep
 * their colour, and an empty input or a non-positive size to give a null image. The reference
 * filters rows first into a buffer of unrounded doubles, then filters columns of that buffer, and
 * rounds only when it writes the result.
 */
#include "platform/image/resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace lvx::image {
namespace {

// Lanczos-3 in double precision, written independently of the fixed-point
// code: every source sample within the filter's reach of the output sample's
// centre, weights normalised, no rounding until the end.
double lanczos3(double x) {
  // At zero, sin(p)/p is 0/0, so the limit 1 is returned directly.
  if (x == 0) return 1;
  if (std::fabs(x) >= 3) return 0;
  const double p = std::numbers::pi * x;
  return std::sin(p) / p * std::sin(p / 3) / (p / 3);
}

std::vector<std::vector<std::pair<int, double>>> referenceWeights(int in, int out) {
  std::vector<std::vector<std::pair<int, double>>> all(out);
  // When shrinking, stretch equals scale, which widens the kernel so each output averages over
  // more samples; when enlarging, it stays 1. For 1000 to 100, scale is 10, so each output reaches
  // 30 source samples either side.
  const double scale = double(in) / out, stretch = std::max(1.0, scale);
  for (int i = 0; i < out; ++i) {
    // Pixel centres sit at half-integers: output 0 of 1000 to 100 centres on source coordinate 5.
    const double centre = (i + 0.5) * scale;
    double sum = 0;
    for (int j = 0; j < in; ++j) {
      const double w = lanczos3((j + 0.5 - centre) / stretch);
      if (w != 0) all[i].push_back({j, w}), sum += w;
    }
    // Dividing by the sum makes the weights add to one, including at the borders, where part of
    // the kernel falls outside the image.
    for (auto& [j, w] : all[i]) w /= sum;
  }
  return all;
}

QImage reference(const QImage& src, int width, int height) {
  const auto wx = referenceWeights(src.width(), width), wy = referenceWeights(src.height(), height);
  // Holds the horizontally filtered rows, output width by source height, with four channels each.
  std::vector<double> mid(std::size_t(width) * src.height() * 4);
  for (int y = 0; y < src.height(); ++y)
    for (int x = 0; x < width; ++x)
      for (auto [j, w] : wx[x]) {
        const QRgb p = src.pixel(j, y);
        const int c[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
        for (int k = 0; k < 4; ++k) mid[(std::size_t(y) * width + x) * 4 + k] += w * c[k];
      }
  QImage out(width, height, src.format());
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      double c[4] = {0, 0, 0, 0};
      for (auto [j, w] : wy[y])
        for (int k = 0; k < 4; ++k) c[k] += w * mid[(std::size_t(j) * width + x) * 4 + k];
      // The negative lobes can push a channel below 0 or above 255, so each value is rounded, then
      // clamped.
      auto v = [&](int k) { return std::clamp(static_cast<int>(std::lround(c[k])), 0, 255); };
      out.setPixel(x, y, qRgba(v(0), v(1), v(2), v(3)));
    }
  return out;
}

QImage noise(int width, int height, unsigned seed) {
  std::mt19937 rng(seed);
  QImage img(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) img.setPixel(x, y, qRgb(rng() & 0xFF, rng() & 0xFF, rng() & 0xFF));
  return img;
}

int maxDifference(const QImage& a, const QImage& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      // Alpha is compared too, so an output whose alpha drifts fails even when its colours match.
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  return worst;
}

struct Sizes {
  int inW, inH, outW, outH;
};
// Reductions (the thumbnail case first), enlargements, mixed, one axis only,
// unchanged, single pixels, and widths that leave vector remainders.
const Sizes kSizes[] = {{1000, 750, 100, 75}, {97, 61, 13, 9},  {7, 5, 31, 23},   {50, 10, 20, 40},
                        {64, 48, 64, 20},     {64, 48, 21, 48}, {33, 47, 33, 47}, {1, 1, 5, 3},
                        {40, 30, 1, 1},       {1, 30, 3, 7},    {17, 1, 4, 1},    {5, 5, 6, 6},
                        {300, 200, 299, 201}, {3, 400, 2, 9}};

TEST(Resample, MatchesADoublePrecisionReferenceWithinOneLevel) {
  // Each size gets its own seed, so no two sizes are fed the same noise.
  unsigned seed = 1;
  for (const Sizes& s : kSizes) {
    SCOPED_TRACE(testing::Message() << s.inW << "x" << s.inH << " -> " << s.outW << "x" << s.outH);
    const QImage src = noise(s.inW, s.inH, seed++);
    const QImage got = resampleLanczos3(src, s.outW, s.outH);
    ASSERT_EQ(got.size(), QSize(s.outW, s.outH));
    ASSERT_EQ(got.format(), QImage::Format_RGB32);
    // The fixed-point code may differ from the reference by one level per channel, no more.
    EXPECT_LE(maxDifference(got, reference(src, s.outW, s.outH)), 1);
    // An opaque RGB32 source must give fully opaque pixels everywhere.
    for (int y = 0; y < got.height(); ++y)
      for (int x = 0; x < got.width(); ++x) ASSERT_EQ(qAlpha(got.pixel(x, y)), 255);
  }
}

TEST(Resample, FlatColourStaysExactlyFlat) {
  for (const Sizes& s : kSizes) {
    SCOPED_TRACE(testing::Message() << s.inW << "x" << s.inH << " -> " << s.outW << "x" << s.outH);
    for (QRgb colour : {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(12, 200, 99), qRgba(40, 80, 120, 200)}) {
      // The three opaque colours go through RGB32 and the translucent one through ARGB32, and in
      // each case the output must keep the source format.
      QImage src(s.inW, s.inH, qAlpha(colour) == 255 ? QImage::Format_RGB32 : QImage::Format_ARGB32);
      src.fill(colour);
      const QImage got = resampleLanczos3(src, s.outW, s.outH);
      ASSERT_EQ(got.format(), src.format());
      for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) ASSERT_EQ(got.pixel(x, y), colour) << x << "," << y;
    }
  }
}

TEST(Resample, AlphaEdgesKeepTheirColour) {
  // Transparent black beside opaque red: filtering straight colours would
  // darken the red along the edge. Premultiplied, red and alpha are the same
  // numbers, so every pixel that is not fully transparent stays pure red.
  for (const Sizes& s : {Sizes{64, 16, 16, 4}, Sizes{8, 4, 32, 16}, Sizes{33, 9, 7, 11}}) {
    SCOPED_TRACE(testing::Message() << s.inW << "x" << s.inH << " -> " << s.outW << "x" << s.outH);
    QImage src(s.inW, s.inH, QImage::Format_ARGB32);
    for (int y = 0; y < s.inH; ++y)
      for (int x = 0; x < s.inW; ++x) src.setPixel(x, y, x < s.inW / 2 ? qRgba(0, 0, 0, 0) : qRgba(255, 0, 0, 255));
    const QImage got = resampleLanczos3(src, s.outW, s.outH);
    ASSERT_EQ(got.format(), QImage::Format_ARGB32);
    bool sawEdge = false;
    for (int y = 0; y < got.height(); ++y) {
      for (int x = 0; x < got.width(); ++x) {
        const QRgb p = got.pixel(x, y);
        if (qAlpha(p) == 0) continue;
        sawEdge |= qAlpha(p) < 255;
        EXPECT_EQ(p, qRgba(255, 0, 0, qAlpha(p))) << x << "," << y;
      }
      // In every row, the first column must stay fully transparent and the last fully opaque.
      EXPECT_EQ(qAlpha(got.pixel(0, y)), 0);
      EXPECT_EQ(qAlpha(got.pixel(got.width() - 1, y)), 255);
    }
    // At least one partly transparent pixel must appear, or the colour check above never meets the
    // edge.
    EXPECT_TRUE(sawEdge);
  }
}

// A null source, a zero width and a negative height each give a null image.
TEST(Resample, RefusesEmptyInputAndSizes) {
  EXPECT_TRUE(resampleLanczos3(QImage(), 10, 10).isNull());
  const QImage src = noise(4, 4, 3);
  EXPECT_TRUE(resampleLanczos3(src, 0, 10).isNull());
  EXPECT_TRUE(resampleLanczos3(src, 10, -1).isNull());
}

}  // namespace
}  // namespace lvx::image
