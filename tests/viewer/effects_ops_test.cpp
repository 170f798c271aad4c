// The colour-adjustment and effects operations on small pictures whose
// result is known or bound by an invariant.

#include "viewer/effects_ops.h"

#include "support/image_compare.h"
#include "support/qstring_printer.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>

namespace lvx::viewer::effects {
namespace {

// Fills an RGB32 picture by calling `colour` once for each pixel, row by row.
QImage filled(int w, int h, const std::function<QRgb(int x, int y)>& colour) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, colour(x, y));
  return img;
}

QImage solid(int w, int h, QRgb c) {
  return filled(w, h, [c](int, int) { return c; });
}

// A busy little picture: gradients, a hard edge and pseudo-random grain.
QImage busy(int w = 40, int h = 30) {
  // Red rises with x and green with y, with grain added to one and taken from the other. Blue
  // jumps between two levels at the middle column.
  return filled(w, h, [w, h](int x, int y) {
    // Unsigned multiplication wraps modulo 2^32, so the scramble is well defined and gives the
    // same grain on every run.
    const unsigned n = (static_cast<unsigned>(x) * 7919u + static_cast<unsigned>(y) * 104729u) * 2654435761u;
    // The top byte modulo 41, less 20, gives grain from -20 to +20.
    const int grain = static_cast<int>((n >> 24) % 41) - 20;
    const int r = std::clamp(x * 255 / w + grain, 0, 255);
    const int g = std::clamp(y * 255 / h - grain, 0, 255);
    const int b = x < w / 2 ? 40 : 210;
    return qRgb(r, g, b);
  });
}

// Alpha is ignored. A null picture or a size mismatch returns 1000, so any `EXPECT_LE` bound on
// the result fails.
int maxChannelDifference(const QImage& a, const QImage& b) {
  if (a.isNull() || a.size() != b.size()) return 1000;
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q))});
    }
  return worst;
}

// Formats a colour as "r,g,b" for the failure messages.
std::string rgb(QRgb c) {
  return std::to_string(qRed(c)) + "," + std::to_string(qGreen(c)) + "," + std::to_string(qBlue(c));
}

// --- neutral settings --------------------------------------------------------

TEST(EffectsOps, NeutralSettingsOfEveryPageChangeNothing) {
  const QImage in = busy();
  const std::pair<const char*, Params> cases[] = {
      {"brightness +0, contrast 0", ContrastParams{}},
      {"hsv 0", HsvParams{}},
      {"hsl 0", HslParams{}},
      {"rgb 0", RgbParams{}},
      {"identity filter", FilterParams{}},
      {"fft without marks", FftParams{}},
      {"bump depth 0", BumpParams{135, 45, 0}},
      {"lens strength 0", LensParams{0, 100}},
      {"wave amplitude 0", WaveParams{0, 60, 0, WaveDirection::Both}},
      {"morph radius 0", MorphParams{MorphOp::Opening, 0}},
      {"rotate 0", RotateParams{}},
      {"rotate 360", RotateParams{360, false, false}},
  };
  for (const auto& [name, params] : cases) {
    SCOPED_TRACE(name);
    // Each page's defaults, and the zero values given explicitly, must give back the input pixel
    // for pixel. A turn of 360 is included with a turn of 0.
    const QImage out = process(in, params);
    ASSERT_FALSE(out.isNull());
    EXPECT_EQ(test::firstDifferingPixel(out, in), QString());
  }
}

TEST(EffectsOps, AFullTurnOfHueGivesTheColoursBack) {
  const QImage in = busy();
  // A tolerance of one level allows for rounding through the HSV or HSL conversion. The HSL case
  // turns the full circle the other way.
  EXPECT_LE(maxChannelDifference(process(in, HsvParams{360, 0, 0}), in), 1);
  EXPECT_LE(maxChannelDifference(process(in, HslParams{-360, 0, 0}), in), 1);
  // Two half turns make a whole one.
  const QImage half = process(process(in, HsvParams{180, 0, 0}), HsvParams{180, 0, 0});
  EXPECT_LE(maxChannelDifference(half, in), 1);
}

// --- colour pages: known colours in, known colours out -----------------------

struct ColourCase {
  const char* name;
  Params params;
  QRgb in;
  QRgb expected;
};

TEST(EffectsOps, ColourPagesTurnKnownColoursIntoKnownColours) {
  // Some of the numbers traced: brightness 20 is 51 levels, so 230 + 51 clips to 255. Contrast
  // +100 maps 100 to 128 + 4 × (100 − 128) = 16 and 140 to 176. Saturation +100 on (200, 150, 100)
  // keeps the value at 200 and drops the minimum to 0, and keeping the hue gives 100 for the
  // middle channel. HSL lightness of (200, 100, 50) is (200 + 50) / 2 = 125. Luminosity +50 takes
  // 128 to 128 + 127 / 2 ≈ 192. RGB gives 10 + 10, 100 − 120 clipped to 0, and 200 + 100 clipped
  // to 255.
  const ColourCase cases[] = {
      {"brightness +20 adds 51", ContrastParams{0, 20}, qRgb(10, 100, 230), qRgb(61, 151, 255)},
      {"brightness -20 subtracts 51", ContrastParams{0, -20}, qRgb(10, 100, 230), qRgb(0, 49, 179)},
      {"contrast -100 is flat grey", ContrastParams{-100, 0}, qRgb(10, 100, 230), qRgb(128, 128, 128)},
      {"contrast +100 stretches four times about 128", ContrastParams{100, 0}, qRgb(100, 128, 140),
       qRgb(16, 128, 176)},
      {"hue +120 turns red green", HsvParams{120, 0, 0}, qRgb(255, 0, 0), qRgb(0, 255, 0)},
      {"hue -120 turns red blue", HsvParams{-120, 0, 0}, qRgb(255, 0, 0), qRgb(0, 0, 255)},
      {"hue +180 gives the complement", HsvParams{180, 0, 0}, qRgb(200, 100, 50), qRgb(50, 150, 200)},
      {"saturation -100 keeps the value", HsvParams{0, -100, 0}, qRgb(200, 100, 50), qRgb(200, 200, 200)},
      {"saturation +100 doubles it, up to full", HsvParams{0, 100, 0}, qRgb(200, 150, 100), qRgb(200, 100, 0)},
      {"value -50 halves every channel", HsvParams{0, 0, -50}, qRgb(200, 100, 50), qRgb(100, 50, 25)},
      {"hsl hue +120", HslParams{120, 0, 0}, qRgb(200, 100, 50), qRgb(50, 200, 100)},
      {"hsl saturation -100 keeps the lightness", HslParams{0, -100, 0}, qRgb(200, 100, 50), qRgb(125, 125, 125)},
      {"luminosity +100 is white", HslParams{0, 0, 100}, qRgb(200, 100, 50), qRgb(255, 255, 255)},
      {"luminosity -100 is black", HslParams{0, 0, -100}, qRgb(200, 100, 50), qRgb(0, 0, 0)},
      {"luminosity +50 goes half way to white", HslParams{0, 0, 50}, qRgb(128, 128, 128), qRgb(192, 192, 192)},
      {"rgb levels add and clip", RgbParams{10, -120, 100}, qRgb(10, 100, 200), qRgb(20, 0, 255)},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A 3 x 2 solid picture has no edges, so every pixel must match the same expected colour
    // within one level.
    const QImage out = process(solid(3, 2, c.in), c.params);
    ASSERT_FALSE(out.isNull());
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) {
        const QRgb got = out.pixel(x, y);
        const int off = std::max({std::abs(qRed(got) - qRed(c.expected)), std::abs(qGreen(got) - qGreen(c.expected)),
                                  std::abs(qBlue(got) - qBlue(c.expected))});
        EXPECT_LE(off, 1) << "pixel " << x << "," << y << ": " << rgb(got) << " expected " << rgb(c.expected);
      }
  }
}

TEST(EffectsOps, ColourPagesKeepTheAlphaChannel) {
  QImage in = busy(8, 6).convertToFormat(QImage::Format_ARGB32);
  // Row 2 gets alphas 0, 30, ... 210, one per column. The shift of the red level must leave each
  // of them as it was.
  for (int x = 0; x < 8; ++x) in.setPixel(x, 2, qRgba(90, 120, 30, x * 30));
  const QImage out = process(in, RgbParams{40, 0, 0});
  for (int x = 0; x < 8; ++x) EXPECT_EQ(qAlpha(out.pixel(x, 2)), x * 30);
}

// --- user filter -------------------------------------------------------------

TEST(EffectsOps, UserFilterDividesAddsTheBiasAndRepeatsTheBorder) {
  // One white dot in the middle of black.
  const QImage dot = filled(5, 5, [](int x, int y) { return x == 2 && y == 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0); });
  // Every pixel whose 3 x 3 window misses the dot sums to 0, so it gets only the bias: 0 / 9 + 10
  // = 10.
  const QImage box = process(dot, FilterParams{{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, 10});
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) {
      const bool near = std::abs(x - 2) <= 1 && std::abs(y - 2) <= 1;
      EXPECT_EQ(qRed(box.pixel(x, y)), near ? 38 : 10) << x << "," << y;  // 255 / 9 = 28.3, + 10
    }
  // A uniform picture stays uniform under a blur: the border repeats itself.
  const QImage flat = solid(4, 3, qRgb(77, 88, 99));
  // The kernel sums to 16, which matches the divisor. Edge pixels keep 77, 88, 99 only if samples
  // past the border repeat the edge, because zeros there would darken them.
  EXPECT_EQ(test::firstDifferingPixel(process(flat, FilterParams{{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16, 0}), flat), QString());
  // A divisor of 0 counts as 1; negative sums clip to black.
  const QImage edges = process(flat, FilterParams{{-1, -1, -1, -1, 7, -1, -1, -1, -1}, 0, 0});
  EXPECT_EQ(edges.pixel(1, 1), qRgb(0, 0, 0));
}

// --- equalise ----------------------------------------------------------------

TEST(EffectsOps, EqualisedHistogramIsFlatWithinABound) {
  // A dull picture: 40 levels (100..139), the lower ones far more frequent.
  const QImage dull = filled(200, 50, [](int x, int y) {
    // Blue is 255 − v, so its histogram is the red one mirrored; all three channels get equalised.
    const int v = 100 + (x * x / 1000 + y) % 40;
    return qRgb(v, v, 255 - v);
  });
  const QImage out = process(dull, EqualizeParams{});
  for (int channel = 0; channel < 3; ++channel) {
    std::array<int, 256> hist{};
    for (int y = 0; y < out.height(); ++y)
      for (int x = 0; x < out.width(); ++x) {
        const QRgb p = out.pixel(x, y);
        ++hist[channel == 0 ? qRed(p) : channel == 1 ? qGreen(p) : qBlue(p)];
      }
    // The cumulative histogram follows the diagonal: the levels are spread
    // evenly over the whole range.
    const double total = out.width() * out.height();
    double cumulative = 0, worst = 0;
    for (int v = 0; v < 256; ++v) {
      cumulative += hist[v];
      worst = std::max(worst, std::abs(cumulative / total - (v + 1) / 256.0));
    }
    EXPECT_LT(worst, 0.05) << "channel " << channel;
  }
}

// --- FFT ---------------------------------------------------------------------

// Grey 128 with vertical stripes of 8 cycles across the width.
QImage striped(int w, int h, int cycles = 8) {
  return filled(w, h, [w, cycles](int x, int) {
    // The values run from 68 to 188, a spread of about 120, which is what the check below needs.
    const int v = static_cast<int>(std::lround(128 + 60 * std::sin(2 * 3.14159265358979 * cycles * x / w)));
    return qRgb(v, v, v);
  });
}

// Measures only the red channel. A null picture returns 1000 so that `EXPECT_LE` bounds fail.
double spread(const QImage& img) {
  if (img.isNull()) return 1000;
  double lo = 255, hi = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      lo = std::min<double>(lo, qRed(img.pixel(x, y)));
      hi = std::max<double>(hi, qRed(img.pixel(x, y)));
    }
  return hi - lo;
}

TEST(EffectsOps, FftMarkOnTheStripesFrequencyRemovesThem) {
  const QImage in = striped(64, 32);
  ASSERT_GT(spread(in), 100);
  // Either of the two mirror spots removes the pattern.
  for (const QRectF& mark : {QRectF(7.5, -0.5, 1, 1), QRectF(-8.5, -0.5, 1, 1)}) {
    const QImage out = process(in, FftParams{{mark}});
    ASSERT_EQ(out.size(), in.size());
    EXPECT_LE(spread(out), 2) << mark.x();
  }
  // A mark elsewhere leaves the stripes; one over the centre keeps the mean level.
  EXPECT_LE(maxChannelDifference(process(in, FftParams{{QRectF(19.5, 4.5, 3, 3)}}), in), 1);
  // A solid picture has only the centre frequency. The mark covering it must still leave the mean
  // colour.
  const QImage centre = process(solid(16, 16, qRgb(90, 140, 200)), FftParams{{QRectF(-1.5, -1.5, 3, 3)}});
  EXPECT_LE(maxChannelDifference(centre, solid(16, 16, qRgb(90, 140, 200))), 1);
}

// --- effects -----------------------------------------------------------------

TEST(EffectsOps, BumpMapLightsSlopesFacingTheLightAndKeepsFlatAreas) {
  const QImage flat = solid(12, 10, qRgb(120, 60, 200));
  // With no slope anywhere, a flat picture must come back unchanged at any light angle and depth.
  EXPECT_EQ(test::firstDifferingPixel(process(flat, BumpParams{30, 20, 8}), flat), QString());

  // Brightness rising to the right: a slope facing left.
  const QImage ramp = filled(40, 10, [](int x, int) { return qRgb(60 + x * 3, 60 + x * 3, 60 + x * 3); });
  auto middle = [](const QImage& img) { return qRed(img.pixel(20, 5)); };
  const QImage fromLeft = process(ramp, BumpParams{180, 30, 10});
  const QImage fromRight = process(ramp, BumpParams{0, 30, 10});
  EXPECT_GT(middle(fromLeft), middle(ramp));
  EXPECT_LT(middle(fromRight), middle(ramp));
}

TEST(EffectsOps, LensMovesOnlyPixelsInsideItsEllipse) {
  // Brightness rising to the right, 41 pixels wide so the centre is a pixel.
  const QImage ramp = filled(41, 31, [](int x, int y) { return qRgb(x * 6, y * 8, 100); });
  for (int strength : {60, -60}) {
    SCOPED_TRACE(strength);
    const QImage out = process(ramp, LensParams{strength, 50});
    ASSERT_EQ(out.size(), ramp.size());
    EXPECT_EQ(out.pixel(20, 15), ramp.pixel(20, 15));  // the centre stays
    // Outside the ellipse of half the picture's size nothing moves.
    for (QPoint p : {QPoint(0, 0), QPoint(40, 30), QPoint(5, 15), QPoint(20, 2)})
      EXPECT_EQ(out.pixel(p), ramp.pixel(p)) << p.x() << "," << p.y();
    // Right of the centre a magnifying lens shows what lay nearer the centre
    // (darker on this ramp); a pinching one what lay farther out.
    const int at = qRed(out.pixel(25, 15)), was = qRed(ramp.pixel(25, 15));
    if (strength > 0) {
      EXPECT_LT(at, was);
    } else {
      EXPECT_GT(at, was);
    }
  }
}

TEST(EffectsOps, WaveShiftsAlongItsDirectionOnly) {
  // Every row one colour: shifting rows sideways changes nothing.
  const QImage rows = filled(30, 20, [](int, int y) { return qRgb(y * 12, 50, 255 - y * 12); });
  EXPECT_EQ(test::firstDifferingPixel(process(rows, WaveParams{5, 10, 30, WaveDirection::Horizontal}), rows), QString());
  const QImage columns = filled(30, 20, [](int x, int) { return qRgb(x * 8, 50, 255 - x * 8); });
  EXPECT_EQ(test::firstDifferingPixel(process(columns, WaveParams{5, 10, 30, WaveDirection::Vertical}), columns),
            QString());
  // Across the pattern it does move pixels.
  EXPECT_GT(maxChannelDifference(process(columns, WaveParams{5, 10, 30, WaveDirection::Horizontal}), columns), 20);
}

TEST(EffectsOps, MorphologyOrdersAndIdempotence) {
  const QImage in = busy();
  const QImage max = process(in, MorphParams{MorphOp::Maximum, 1});
  const QImage min = process(in, MorphParams{MorphOp::Minimum, 1});
  const QImage open = process(in, MorphParams{MorphOp::Opening, 1});
  const QImage close = process(in, MorphParams{MorphOp::Closing, 1});
  // Maximum and closing may only raise a pixel, and minimum and opening may only lower it. The
  // green channel, with its grain, is the one checked.
  for (int y = 0; y < in.height(); ++y)
    for (int x = 0; x < in.width(); ++x) {
      const int v = qGreen(in.pixel(x, y));
      ASSERT_GE(qGreen(max.pixel(x, y)), v);
      ASSERT_LE(qGreen(min.pixel(x, y)), v);
      ASSERT_LE(qGreen(open.pixel(x, y)), v);
      ASSERT_GE(qGreen(close.pixel(x, y)), v);
    }
  // An opening or closing applied a second time must change nothing.
  EXPECT_EQ(test::firstDifferingPixel(process(open, MorphParams{MorphOp::Opening, 1}), open), QString());
  EXPECT_EQ(test::firstDifferingPixel(process(close, MorphParams{MorphOp::Closing, 1}), close), QString());

  // One bright dot grows into a 5 x 5 square, and an opening removes it.
  const QImage dot = filled(9, 9, [](int x, int y) { return x == 4 && y == 4 ? qRgb(250, 250, 250) : qRgb(5, 5, 5); });
  // A radius of 2 is a (2 × 2 + 1) = 5 square window, so the dot fills x and y from 2 to 6.
  const QImage grown = process(dot, MorphParams{MorphOp::Maximum, 2});
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 9; ++x)
      EXPECT_EQ(qRed(grown.pixel(x, y)), std::abs(x - 4) <= 2 && std::abs(y - 4) <= 2 ? 250 : 5) << x << "," << y;
  // At radius 1 the erosion removes the lone dot first, so the following dilation has nothing to
  // grow back.
  EXPECT_EQ(test::firstDifferingPixel(process(dot, MorphParams{MorphOp::Opening, 1}), solid(9, 9, qRgb(5, 5, 5))),
            QString());
}

TEST(EffectsOps, RotationsAndFlipsComposeAsExpected) {
  const QImage in = busy(7, 4);
  QImage turned = in;
  for (int i = 0; i < 4; ++i) {
    // A 7 x 4 picture turns into 4 x 7 after the first and third quarter turns. After four turns
    // it must match the input again.
    turned = process(turned, RotateParams{90, false, false});
    EXPECT_EQ(turned.size(), i % 2 == 0 ? QSize(4, 7) : QSize(7, 4));
  }
  EXPECT_EQ(test::firstDifferingPixel(turned, in), QString());

  // Clockwise: the top-left corner goes to the top right.
  const QImage right = process(in, RotateParams{90, false, false});
  // After a clockwise quarter turn the width is 4, so the old top-left pixel lands at x = 3 on the
  // top row.
  EXPECT_EQ(right.pixel(3, 0), in.pixel(0, 0));
  EXPECT_EQ(test::firstDifferingPixel(process(in, RotateParams{-90, false, false}), process(in, RotateParams{270, false, false})),
            QString());
  EXPECT_EQ(test::firstDifferingPixel(process(process(in, RotateParams{180, false, false}), RotateParams{180, false, false}), in),
            QString());

  const QImage mirrored = process(in, RotateParams{0, true, false});
  // A horizontal mirror of a 7-wide picture sends x = 0 to x = 6. A vertical flip of a 4-high one
  // sends y = 0 to y = 3.
  EXPECT_EQ(mirrored.pixel(6, 0), in.pixel(0, 0));
  EXPECT_EQ(test::firstDifferingPixel(process(mirrored, RotateParams{0, true, false}), in), QString());
  const QImage upsideDown = process(in, RotateParams{0, false, true});
  EXPECT_EQ(upsideDown.pixel(0, 3), in.pixel(0, 0));
  EXPECT_EQ(test::firstDifferingPixel(process(upsideDown, RotateParams{0, false, true}), in), QString());
  // Both flips are a half turn.
  EXPECT_EQ(test::firstDifferingPixel(process(in, RotateParams{0, true, true}), process(in, RotateParams{180, false, false})),
            QString());
}

TEST(EffectsOps, AnyAngleGrowsThePictureAndFillsTheCornersWithSilver) {
  const QImage in = solid(64, 48, qRgb(200, 30, 30));
  const QImage out = process(in, RotateParams{30, false, false});
  // 64 cos 30 + 48 sin 30 = 79.4; 64 sin 30 + 48 cos 30 = 73.6.
  EXPECT_NEAR(out.width(), 79, 1);
  EXPECT_NEAR(out.height(), 74, 1);
  // The corner pixel lies outside the turned rectangle, so it must be the background colour.
  EXPECT_EQ(out.pixel(0, 0), kBackground);
  EXPECT_EQ(out.pixel(out.width() / 2, out.height() / 2), qRgb(200, 30, 30));
  // Clockwise, the picture's top-left corner becomes the top vertex, left of
  // the middle (at 79.4 / 2 - 15.7 = 24); turned the other way it would be
  // right of it.
  EXPECT_EQ(out.pixel(26, 3), qRgb(200, 30, 30));
  EXPECT_EQ(out.pixel(55, 3), kBackground);
  // Quarter turns count as changing the size, as does any other angle. A half turn with a mirror,
  // and colour pages, do not.
  EXPECT_TRUE(changesSize(RotateParams{30, false, false}));
  EXPECT_TRUE(changesSize(RotateParams{-90, false, false}));
  EXPECT_FALSE(changesSize(RotateParams{180, true, false}));
  EXPECT_FALSE(changesSize(HsvParams{}));
}

// --- odd sizes and the preview's scaling ----------------------------------------

TEST(EffectsOps, EveryPageCopesWithTinyPictures) {
  // One case per page, each with settings away from neutral so that the code on that page actually
  // runs.
  const Params all[] = {ContrastParams{30, 10},
                        HsvParams{40, 20, 10},
                        HslParams{40, 20, 10},
                        RgbParams{5, 5, 5},
                        FilterParams{{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1, 0},
                        EqualizeParams{},
                        FftParams{{QRectF(-0.5, -0.5, 2, 2)}},
                        BumpParams{},
                        LensParams{},
                        WaveParams{},
                        MorphParams{MorphOp::Closing, 3},
                        RotateParams{90, true, false}};
  for (QSize size : {QSize(1, 1), QSize(1, 5), QSize(5, 1), QSize(2, 2)}) {
    const QImage in = busy(size.width(), size.height());
    for (const Params& p : all) {
      // `index()` is the variant's alternative index, which names the page in the trace by its
      // position.
      SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " page " << p.index());
      const QImage out = process(in, p);
      ASSERT_FALSE(out.isNull());
      // Only the quarter turn in the list reports `changesSize`, and for it the expected size is
      // transposed. For example, 1 x 5 becomes 5 x 1.
      EXPECT_EQ(out.size(), changesSize(p) ? size.transposed() : size);
    }
  }
}

TEST(EffectsOps, PreviewParametersShrinkLengthsWithTheCopy) {
  // Lengths follow the copy's scale: amplitude 20 × 0.25 = 5, wavelength 100 × 0.25 = 25, radius 8
  // × 0.25 = 2. The phase and the HSV value are not lengths, so they stay as they are.
  const auto wave = std::get<WaveParams>(scaledForPreview(WaveParams{20, 100, 45, WaveDirection::Both}, 0.25));
  EXPECT_DOUBLE_EQ(wave.amplitude, 5);
  EXPECT_DOUBLE_EQ(wave.wavelength, 25);
  EXPECT_EQ(wave.phase, 45);
  EXPECT_EQ(std::get<MorphParams>(scaledForPreview(MorphParams{MorphOp::Minimum, 8}, 0.25)).radius, 2);
  EXPECT_EQ(std::get<HsvParams>(scaledForPreview(HsvParams{10, 20, 30}, 0.1)).value, 30);
  const auto marks = std::get<FftParams>(scaledForPreview(FftParams{{QRectF(1, 2, 3, 4)}}, 0.1)).marks;
  EXPECT_EQ(marks.at(0), QRectF(1, 2, 3, 4));  // cycles per picture do not change
}

TEST(EffectsOps, FrequencyCleaningRefusesPicturesTooLargeForMemory) {
  // 6000 x 4000 is 24 million pixels and is accepted. 10000 x 6000 is 60 million and is refused by
  // the frequency page only.
  EXPECT_TRUE(takesSize(FftParams{}, QSize(6000, 4000)));
  EXPECT_FALSE(takesSize(FftParams{}, QSize(10000, 6000)));
  EXPECT_TRUE(takesSize(HsvParams{}, QSize(10000, 6000)));
  // With no marks, the frequency page still returns a picture of the input's size.
  EXPECT_EQ(process(solid(8, 8, qRgb(1, 2, 3)), FftParams{}).size(), QSize(8, 8));
}

TEST(EffectsOps, ReducedCopyFitsTheBoxAndIsNeverEnlarged) {
  // 400 x 300 into a 100 x 100 box scales by 0.25, giving 100 x 75. 1000 x 2 scales by 0.1, giving
  // a height of 0.2, which is expected to become 1 and not 0.
  EXPECT_EQ(reduced(busy(400, 300), QSize(100, 100)).size(), QSize(100, 75));
  EXPECT_EQ(reduced(busy(30, 20), QSize(100, 100)).size(), QSize(30, 20));
  EXPECT_EQ(reduced(busy(1000, 2), QSize(100, 100)).size(), QSize(100, 1));
  const QImage s = spectrum(striped(64, 32));
  ASSERT_EQ(s.size(), QSize(64, 32));
  // The stripes show as two bright spots 8 pixels either side of the centre.
  EXPECT_GT(qRed(s.pixel(32 + 8, 16)), qRed(s.pixel(32 + 5, 16)) + 50);
  EXPECT_GT(qRed(s.pixel(32 - 8, 16)), qRed(s.pixel(32 - 5, 16)) + 50);
}

}  // namespace
}  // namespace lvx::viewer::effects
