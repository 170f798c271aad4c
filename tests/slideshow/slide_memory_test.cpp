// A slide holds no more than the picture's budget: it is fitted to the
// screen in the work image that decoded it (no second copy of a large
// picture), a long strip keeps only what the screen shows, and a decode no
// longer wanted stops between its rows.

#include "slideshow/slide_decoder.h"

#include "platform/image/interrupt.h"
#include "slideshow_fixture.h"
#include "support/image_compare.h"

#include <chrono>

namespace lvx::slideshow {
namespace {

const QSize kScreen(1280, 800);

class SlideMemoryTest : public ::testing::Test {
 protected:
  SlideMemoryTest() { test::ensureQApplication(); }
  QString png(const QString& name, const QImage& picture) {
    image::WorkImage w;
    w.setImage(picture);
    const QString path = box.file(name);
    EXPECT_TRUE(w.saveToFile(path).ok);
    return path;
  }
  test::Sandbox box;
};

TEST_F(SlideMemoryTest, AStretchedSlideIsFittedInTheWorkImageThatDecodedIt) {
  // With alpha, so that a fit through a converted copy would show too.
  QImage picture = test::makePicture(1700, 1100).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); y += 7) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), 128);
  }
  const QString path = png(QStringLiteral("alpha.png"), picture);
  const Slide slide = decodeSlide(path, kScreen);
  ASSERT_EQ(slide.picture.size(), kScreen);
  EXPECT_EQ(slide.decodedSize, picture.size());
  // The work image's own resample, within the picture's budget.
  image::WorkImage w;
  ASSERT_TRUE(w.loadFromFile(path).ok);
  ASSERT_TRUE(w.resample(kScreen.width(), kScreen.height()).ok);
  EXPECT_TRUE(test::firstDifferingPixel(slide.picture, w.image()).isEmpty())
      << test::firstDifferingPixel(slide.picture, w.image()).toStdString();
}

TEST_F(SlideMemoryTest, ALargeStripNarrowerThanTheScreenKeepsOnlyTheRowsItShows) {
  // 1000 x 20000 (80 MB): drawn at its own size, centred, it shows rows
  // 9600 to 10399.
  QImage strip(1000, 20000, QImage::Format_RGB32);
  for (int y = 0; y < strip.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(strip.scanLine(y));
    std::fill(row, row + strip.width(), qRgb(y & 0xFF, (y >> 8) & 0xFF, 90));
  }
  const Slide slide = decodeSlide(png(QStringLiteral("strip.png"), strip), kScreen);
  EXPECT_EQ(slide.decodedSize, strip.size());
  ASSERT_EQ(slide.picture.size(), QSize(1000, 800));
  EXPECT_TRUE(test::firstDifferingPixel(slide.picture, strip.copy(0, 9600, 1000, 800)).isEmpty());
  // On the screen it lands where the whole strip's rows would.
  EXPECT_EQ(slideRect(slide.picture.size(), false, kScreen), QRect(140, 0, 1000, 800));
}

TEST_F(SlideMemoryTest, ADecodeNoLongerWantedStopsAndGivesNoPicture) {
  const QString path = png(QStringLiteral("p.png"), test::makePicture(2600, 1600));
  int polls = 0;
  image::Interrupt interrupt([&] { return ++polls == 2; }, std::chrono::milliseconds(0));
  const Slide slide = decodeSlide(path, kScreen, &interrupt);
  EXPECT_EQ(polls, 2);
  EXPECT_EQ(slide.header.format, image::Format::Png);
  EXPECT_TRUE(slide.picture.isNull());
  EXPECT_FALSE(slide.error.isEmpty());
}

}  // namespace
}  // namespace lvx::slideshow
