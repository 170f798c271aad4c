#include "slideshow/slide_fit.h"

#include <gtest/gtest.h>

namespace lvx::slideshow {
namespace {

const QSize kScreen(1280, 800);

TEST(SlideFit, PicturesLargerThanTheScreenFitInsideKeepingTheirProportions) {
  struct Case {
    QSize picture, shown;
  } cases[] = {
      {{4000, 3000}, {1067, 800}},  // a 4:3 photo on a 16:10 screen
      {{3000, 4000}, {600, 800}},   // upright
      {{2560, 1600}, {1280, 800}},  // the screen's proportions
      {{2000, 10}, {1280, 6}},      // a strip: as wide as the screen
      {{101, 1001}, {81, 800}},     // tall and narrow: not cut
      {{1281, 800}, {1280, 799}},   // a pixel too wide
      {{1280, 800}, {1280, 800}},   // fits: its own size
      {{1280, 400}, {1280, 400}},
      {{1279, 799}, {1279, 799}},
      {{1, 1}, {1, 1}},
      {{100000, 1}, {1280, 1}},     // never thinner than a pixel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.picture.width() << "x" << c.picture.height());
    EXPECT_EQ(shownSize(c.picture, kScreen), c.shown);
  }
}

TEST(SlideFit, ShownPicturesAreCentredWithHalvesTruncatedTowardZero) {
  struct Case {
    QSize shown;
    QPoint topLeft;
  } cases[] = {
      {{640, 400}, {320, 200}},
      {{1279, 799}, {0, 0}},  // (1, 1) / 2
      {{1067, 800}, {106, 0}},
      {{1, 1}, {639, 399}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.shown.width() << "x" << c.shown.height());
    EXPECT_EQ(slideRect(c.shown, kScreen), QRect(c.topLeft, c.shown));
  }
}

TEST(SlideFit, JpegDecodesAtTheSmallestScaleStillCoveringItsShownSize) {
  struct Case {
    int width, height, denominator;
  } cases[] = {
      {4000, 3000, 2},   // shown at 1067 x 800: a quarter (1000 x 750) would be too small
      {1280, 800, 1},
      {2560, 1600, 2},
      {2559, 1600, 2},   // libjpeg rounds scaled sizes up: 1280
      {2558, 1500, 1},   // shown at 1280 x 751: half would be a pixel too narrow
      {10240, 6400, 8},
      {5200, 3400, 4},   // shown at 1224 x 800
      {4000, 600, 2},    // shown at 1280 x 192
      {1279, 5000, 4},   // shown at 205 x 800
      {1279, 799, 1},    // fits: its own size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    EXPECT_EQ(jpegDenominatorFor(c.width, c.height, kScreen), c.denominator);
  }
}

}  // namespace
}  // namespace lvx::slideshow
