#include "slideshow/slide_fit.h"

#include <gtest/gtest.h>

namespace lvx::slideshow {
namespace {

const QSize kScreen(1280, 800);

TEST(SlideFit, OnlyThePicturesWidthDecidesTheStretch) {
  struct Case {
    int width, height;
    bool stretch;
  } cases[] = {
      {1280, 400, true},    // exactly as wide as the screen, half as tall: fills the screen
      {1279, 400, false},   // a pixel narrower: its own size, centred
      {1279, 5000, false},  // however tall
      {4000, 3000, true},
      {2000, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    const SurfaceFit fit = fitSurface(c.height, c.width, kScreen);
    EXPECT_EQ(fit.stretch, c.stretch);
    EXPECT_EQ(fit.autoSize, c.stretch);  // the width's rule decides last
    EXPECT_EQ(fit.width, c.stretch ? kScreen.width() : c.width);
    EXPECT_EQ(fit.height, c.height < kScreen.height() ? c.height : kScreen.height());
  }
}

TEST(SlideFit, UnstretchedPicturesAreCentredWithHalvesTruncatedTowardZero) {
  struct Case {
    QSize picture;
    QPoint topLeft;
  } cases[] = {
      {{640, 400}, {320, 200}},
      {{1279, 799}, {0, 0}},       // (1, 1) / 2
      {{101, 1001}, {589, -100}},  // (1179, -201) / 2: equal parts lost at top and bottom
      {{1, 1}, {639, 399}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.picture.width() << "x" << c.picture.height());
    EXPECT_EQ(slideRect(c.picture, false, kScreen), QRect(c.topLeft, c.picture));
  }
  EXPECT_EQ(slideRect(QSize(2000, 300), true, kScreen), QRect(0, 0, 1280, 800));
}

TEST(SlideFit, StretchedJpegDecodesAtTheSmallestScaleStillCoveringTheScreen) {
  struct Case {
    int width, height, denominator;
  } cases[] = {
      {4000, 3000, 2},   // a 12 MP photo on a 1280-pixel screen
      {1280, 800, 1},
      {2560, 1600, 2},
      {2559, 1600, 2},   // libjpeg rounds scaled sizes up: 1280
      {2558, 1600, 1},   // half would be a pixel narrower than the screen
      {10240, 6400, 8},
      {5200, 3400, 4},
      {4000, 600, 1},    // half as tall would stretch 300 rows over 800
      {1279, 5000, 1},   // not stretched: drawn at its own size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    EXPECT_EQ(jpegDenominatorFor(c.width, c.height, kScreen), c.denominator);
  }
}

}  // namespace
}  // namespace lvx::slideshow
