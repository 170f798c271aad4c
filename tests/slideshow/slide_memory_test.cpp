// A slide holds no more than the picture's budget: it is fitted to the
// screen in the work image that decoded it (no second copy of a large
// picture), and a decode no longer wanted stops between its rows.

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

TEST_F(SlideMemoryTest, ALargeSlideIsFittedInTheWorkImageThatDecodedIt) {
  // With alpha, so that a fit through a converted copy would show too; a
  // wide picture and a long strip, both large enough to be fitted in place.
  for (const QSize size : {QSize(2600, 1700), QSize(1000, 20000)}) {
    SCOPED_TRACE(::testing::Message() << size.width() << " x " << size.height());
    QImage picture = test::makePicture(size.width(), size.height()).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); y += 7) {
      auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
      for (int x = 0; x < picture.width(); ++x) row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), 128);
    }
    const QString path = png(QStringLiteral("alpha.png"), picture);
    const Slide slide = decodeSlide(path, kScreen);
    const QSize shown = shownSize(size, kScreen);
    ASSERT_EQ(slide.picture.size(), shown);
    EXPECT_EQ(slide.decodedSize, size);
    // The work image's own resample, within the picture's budget.
    image::WorkImage w;
    ASSERT_TRUE(w.loadFromFile(path).ok);
    ASSERT_TRUE(w.resample(shown.width(), shown.height()).ok);
    EXPECT_GE(std::int64_t(size.width()) * size.height(), image::WorkImage::kInterruptFromPixels);
    EXPECT_TRUE(test::firstDifferingPixel(slide.picture, w.image()).isEmpty())
        << test::firstDifferingPixel(slide.picture, w.image()).toStdString();
  }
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
