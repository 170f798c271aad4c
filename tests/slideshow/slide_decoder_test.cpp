/*
 * Checks decodeSlide, which reads a file's header, decodes the picture and fits it to a screen
 * size, and the ThreadedSlideDecoder and SlideLoader built on it. Pictures are written as JPEGs
 * into a per-test sandbox, and the expected sizes follow a 1280 x 800 screen. A large JPEG is
 * first decoded at a reduced scale and then fitted. The threaded decoder reports each finished
 * decode through its callback, and a later start replaces the decode wanted before. The loader
 * waits on that decoder through an event wait.
 */
#include "slideshow/slide_decoder.h"

#include "platform/image/jpeg.h"
#include "slideshow_fixture.h"
#include "support/image_compare.h"

#include <QFile>

#include <atomic>
#include <chrono>
#include <thread>

namespace lvx::slideshow {
namespace {

const QSize kScreen(1280, 800);

class SlideDecoderTest : public ::testing::Test {
 protected:
  SlideDecoderTest() { test::ensureQApplication(); }
  QString jpeg(const QString& name, QSize size) {
    // Writes makePicture at the given size as a quality-90 JPEG and returns the file's path.
    const auto bytes = image::jpeg::encode(test::makePicture(size.width(), size.height()), 90);
    return box.write(name, *bytes);
  }
  test::Sandbox box;
};

TEST_F(SlideDecoderTest, LargeJpegDecodesAtAReducedScaleAndIsFittedKeepingItsProportions) {
  const QString path = jpeg(QStringLiteral("wide.jpg"), QSize(2600, 1700));
  const Slide slide = decodeSlide(path, kScreen);
  EXPECT_EQ(slide.header.format, image::Format::Jpeg);
  EXPECT_EQ(QSize(slide.header.width, slide.header.height), QSize(2600, 1700));
  // 2600 x 1700 fitted to 800 high gives 1223.5 → 1224 x 800. Half scale (1300 x 850) still covers
  // that; a quarter (650 x 425) would not.
  EXPECT_EQ(slide.decodedSize, QSize(1300, 850));
  EXPECT_EQ(slide.picture.size(), QSize(1224, 800));
  // What a full-size decode fitted to the screen would show.
  image::WorkImage full;
  ASSERT_TRUE(full.loadFromFile(path));
  // The reference is a full-size decode scaled to the same size. A mean channel difference below 2
  // allows for the reduced-scale decode.
  const QImage reference = full.image().scaled(QSize(1224, 800), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  EXPECT_LT(test::meanChannelDifference(slide.picture, reference), 2.0);
}

TEST_F(SlideDecoderTest, UprightPictureIsFittedToTheScreensHeight) {
  const Slide slide = decodeSlide(jpeg(QStringLiteral("upright.jpg"), QSize(1800, 2400)), kScreen);
  // Half of 1800 x 2400 is 900 x 1200; fitted to 800 high it becomes 600 wide.
  EXPECT_EQ(slide.decodedSize, QSize(900, 1200));
  EXPECT_EQ(slide.picture.size(), QSize(600, 800));
}

TEST_F(SlideDecoderTest, PictureThatFitsKeepsItsFullSize) {
  // 1279 x 799 already fits 1280 x 800, so it is neither reduced nor fitted.
  const Slide slide = decodeSlide(jpeg(QStringLiteral("narrow.jpg"), QSize(1279, 799)), kScreen);
  EXPECT_EQ(slide.decodedSize, QSize(1279, 799));
  EXPECT_EQ(slide.picture.size(), QSize(1279, 799));
}

TEST_F(SlideDecoderTest, UnknownTypeAndFailedDecodeGiveNoPicture) {
  // The name ends in .jpg, but the text content gives Unknown, so the type comes from the bytes
  // and not from the name.
  const Slide unknown = decodeSlide(box.write(QStringLiteral("x.jpg"), "plain text"), kScreen);
  EXPECT_EQ(unknown.header.format, image::Format::Unknown);
  EXPECT_TRUE(unknown.picture.isNull());
  // A header that reads, over a picture too large to decode.
  const Slide huge = decodeSlide(test::fixturesDir() + QStringLiteral("malformed/png_65535x65535_header.png"), kScreen);
  EXPECT_EQ(huge.header.format, image::Format::Png);
  EXPECT_TRUE(huge.picture.isNull());
  EXPECT_FALSE(huge.error.isEmpty());
}

TEST_F(SlideDecoderTest, WorkerThreadGivesTheSameSlidesAndKeepsOnlyTheLastWanted) {
  const QString a = jpeg(QStringLiteral("a.jpg"), QSize(1600, 1000));
  const QString b = jpeg(QStringLiteral("b.jpg"), QSize(300, 200));
  std::atomic<int> finished{0};
  // The callback may run on the worker thread, hence the atomic counter.
  ThreadedSlideDecoder decoder([&] { ++finished; });
  auto waitReady = [&] {
    // Polls up to 2000 times at 5 ms each, about 10 s, before giving up.
    for (int i = 0; i < 2000 && !decoder.ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return decoder.ready();
  };

  decoder.start(a, kScreen);
  EXPECT_EQ(decoder.pending(), a);
  ASSERT_TRUE(waitReady());
  const Slide slide = decoder.take();
  // The threaded result must match a direct decodeSlide pixel for pixel.
  EXPECT_TRUE(test::firstDifferingPixel(slide.picture, decodeSlide(a, kScreen).picture).isEmpty());
  EXPECT_GE(finished.load(), 1);
  EXPECT_TRUE(decoder.pending().isEmpty());

  // A second start replaces the first: only b's slide is handed out.
  decoder.start(a, kScreen);
  decoder.start(b, kScreen);
  ASSERT_TRUE(waitReady());
  EXPECT_EQ(decoder.take().path, b);

  // A cancelled decode is dropped; the decoder is destroyed with one under way.
  decoder.start(a, kScreen);
  decoder.cancel();
  EXPECT_FALSE(decoder.ready());
  EXPECT_TRUE(decoder.pending().isEmpty());
  // Leaves a decode under way, so the decoder's destruction at the end of the test must cope with
  // it.
  decoder.start(a, kScreen);
}

TEST_F(SlideDecoderTest, LoaderRestartsADecodeThatAnotherShowTookOver) {
  const QString a = jpeg(QStringLiteral("a.jpg"), QSize(64, 48));
  const QString b = jpeg(QStringLiteral("b.jpg"), QSize(64, 48));
  testing::FakeShowClock clock;
  testing::FakeEventWait wait(clock);
  // Each fake wait sleeps 1 ms of real time so the worker thread gets to run, and the decoder's
  // callback wakes the wait.
  wait.onWait = [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
  ThreadedSlideDecoder decoder([&] { wait.wakeUp(); });
  SlideLoader loader(decoder, wait);
  loader.prefetch(a);
  // Starting b replaces the prefetch of a, so load(a) must notice this and decode a again.
  decoder.start(b, kScreen);  // a show started inside this one's pause
  EXPECT_EQ(loader.load(a).path, a);
  // The loaded slide is kept: asking again decodes nothing.
  EXPECT_TRUE(decoder.pending().isEmpty());
  EXPECT_EQ(loader.load(a).path, a);
  EXPECT_TRUE(decoder.pending().isEmpty());
}

}  // namespace
}  // namespace lvx::slideshow
