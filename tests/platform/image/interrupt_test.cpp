// A long decode can be stopped: every decoder asks the work image's interrupt
// between rows, strips or scanline batches, and a decode told to stop leaves
// the work image as it was and says it was interrupted. Tested by the count
// of checks, never by time: the interrupts here ask their poll at every
// check.

#include "platform/image/codec.h"
#include "platform/image/interrupt.h"
#include "platform/image/jpeg.h"
#include "platform/image/resample.h"
#include "platform/image/work_image.h"

#include "support/image_compare.h"
#include "support/sandbox.h"

#include <QFile>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <jpeglib.h>
#include <tiffio.h>

namespace lvx::image {
namespace {

using std::chrono::milliseconds;

constexpr int kW = 48, kH = 300;

// A poll that counts its calls and says stop at call `stopAt` (0: never).
struct CountingPoll {
  int calls = 0;
  int stopAt = 0;
  Interrupt::Poll poll() {
    return [this] { return ++calls == stopAt; };
  }
};

// Progressive JPEG through libjpeg (the image layer writes baseline only).
QByteArray progressiveJpeg(const QImage& picture) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = JDIMENSION(picture.width());
  cinfo.image_height = JDIMENSION(picture.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<std::uint8_t> row(std::size_t(picture.width()) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb c = picture.pixel(x, int(cinfo.next_scanline));
      row[std::size_t(x) * 3] = std::uint8_t(qRed(c));
      row[std::size_t(x) * 3 + 1] = std::uint8_t(qGreen(c));
      row[std::size_t(x) * 3 + 2] = std::uint8_t(qBlue(c));
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
  std::free(out);
  return bytes;
}

// An RGB TIFF in separate planes, 16 rows a strip: libtiff's RGBA reader
// decodes it a band of strips at a time.
bool writePlanarTiff(const QString& path, const QImage& picture) {
  TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
  if (!tif) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, std::uint32_t(picture.width()));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, std::uint32_t(picture.height()));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(picture.width()));
  bool ok = true;
  for (int sample = 0; sample < 3 && ok; ++sample)
    for (int y = 0; y < picture.height() && ok; ++y) {
      for (int x = 0; x < picture.width(); ++x) {
        const QRgb c = picture.pixel(x, y);
        row[std::size_t(x)] = std::uint8_t(sample == 0 ? qRed(c) : sample == 1 ? qGreen(c) : qBlue(c));
      }
      ok = TIFFWriteScanline(tif, row.data(), std::uint32_t(y), std::uint16_t(sample)) >= 0;
    }
  TIFFClose(tif);
  return ok;
}

struct Case {
  const char* name;
  const char* file;
  // Writes the picture; false when it could not.
  std::function<bool(const QString& path, const QImage& picture)> write;
  // The fewest checks a whole decode makes: one per row, per batch of
  // scanlines or per row of tiles (Qt's readers: per read of the file).
  int minChecks;
};

bool viaWorkImage(const QString& path, const QImage& picture) {
  WorkImage w;
  w.setImage(picture);
  return w.saveToFile(path).ok;
}

bool bytesTo(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

const Case kCases[] = {
    {"png", "p.png", viaWorkImage, kH},
    {"tiff_by_scanline", "s.tif", viaWorkImage, kH},
    {"tiff_planes_in_strips", "t.tif", writePlanarTiff, (kH + 15) / 16},
    {"jpeg_baseline", "b.jpg", [](const QString& p, const QImage& i) { return bytesTo(p, *jpeg::encode(i, 90)); },
     kH / 8},
    {"jpeg_progressive", "p.jpg", [](const QString& p, const QImage& i) { return bytesTo(p, progressiveJpeg(i)); },
     kH / 8},
    {"pcx", "x.pcx", viaWorkImage, kH},
    {"tga", "x.tga", viaWorkImage, kH},
    {"bmp_through_qt", "x.bmp", viaWorkImage, 2},
};

class EveryDecoder : public ::testing::TestWithParam<Case> {};

// Decodes with the format's own decoder (the work image asks its interrupt
// for large pictures only; these are small).
Outcome<QImage> decodeWith(const QString& path, Interrupt& interrupt) {
  auto file = PictureFile::open(path);
  if (!file) return Outcome<QImage>::failure(file.error);
  const Codec* codec = codecFor(formatForExtension(QStringView(path).mid(path.lastIndexOf(QLatin1Char('.')))));
  if (!codec) return Outcome<QImage>::failure(QStringLiteral("no codec"));
  DecodeRequest request;
  request.interrupt = &interrupt;
  return codec->decode(*file, request);
}

TEST_P(EveryDecoder, AsksItsInterruptThroughoutAndStopsWhenTold) {
  const Case& c = GetParam();
  test::Sandbox box;
  const QImage picture = test::makePicture(kW, kH);
  const QString path = box.file(QLatin1String(c.file));
  ASSERT_TRUE(c.write(path, picture));

  // Never told to stop: the decode completes, asking all along.
  {
    CountingPoll count;
    Interrupt interrupt(count.poll(), milliseconds(0));
    const auto decoded = decodeWith(path, interrupt);
    ASSERT_TRUE(decoded) << decoded.error.toStdString();
    EXPECT_EQ(decoded->size(), picture.size());
    EXPECT_GE(count.calls, c.minChecks);
  }
  // Told to stop at the third check (the first for Qt's readers, which may
  // read a small file in one piece): nothing more is decoded or asked.
  {
    CountingPoll count;
    count.stopAt = c.minChecks >= 3 ? 3 : 1;
    Interrupt interrupt(count.poll(), milliseconds(0));
    const auto decoded = decodeWith(path, interrupt);
    EXPECT_FALSE(decoded);
    EXPECT_TRUE(decoded.isInterrupted()) << decoded.error.toStdString();
    EXPECT_FALSE(decoded.isRefused());
    EXPECT_EQ(count.calls, count.stopAt);
    EXPECT_TRUE(interrupt.stopRequested());
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, EveryDecoder, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// 4 megapixels of one colour: large enough for the work image to ask its
// interrupt, quick to write.
QString largePng(test::Sandbox& box) {
  QImage img(2000, 2000, QImage::Format_RGB32);
  img.fill(QColor(40, 120, 200));
  const QString path = box.file(QStringLiteral("large.png"));
  EXPECT_TRUE(viaWorkImage(path, img));
  return path;
}

TEST(WorkImageInterrupt, ALargeDecodeStoppedKeepsThePictureHeldAndSaysWhy) {
  test::Sandbox box;
  const QString path = largePng(box);
  CountingPoll count;
  count.stopAt = 3;
  Interrupt interrupt(count.poll(), milliseconds(0));
  WorkImage w;
  const QImage before = test::makePicture(20, 10, Qt::blue);
  w.setImage(before);
  w.setInterrupt(&interrupt);
  const Status s = w.loadFromFile(path);
  EXPECT_TRUE(s.isInterrupted()) << s.error.toStdString();
  EXPECT_EQ(count.calls, 3);
  EXPECT_TRUE(test::firstDifferingPixel(w.image(), before).isEmpty());
}

TEST(WorkImageInterrupt, SmallPicturesDoNotAskIt) {
  test::Sandbox box;
  const QString small = box.file(QStringLiteral("small.png"));
  ASSERT_TRUE(viaWorkImage(small, test::makePicture(kW, kH)));
  CountingPoll count;
  Interrupt interrupt(count.poll(), milliseconds(0));
  WorkImage w;
  w.setInterrupt(&interrupt);
  ASSERT_TRUE(w.loadFromFile(small).ok);
  ASSERT_TRUE(w.resample(20, -1).ok);
  EXPECT_EQ(count.calls, 0);
  ASSERT_TRUE(w.loadFromFile(largePng(box)).ok);
  EXPECT_GE(count.calls, 2000);
}

TEST(WorkImageInterrupt, AStopRequestedFromAnotherThreadEndsTheDecode) {
  test::Sandbox box;
  const QString path = largePng(box);
  // Requested before the decode starts (as the slide show's decoder does for
  // a slide no longer wanted): no row is decoded.
  Interrupt interrupt;
  std::thread other([&] { interrupt.requestStop(); });
  other.join();
  WorkImage w;
  w.setInterrupt(&interrupt);
  EXPECT_TRUE(w.loadFromFile(path).isInterrupted());
  EXPECT_TRUE(w.isEmpty());
}

TEST(DecodeInterrupt, ThePollIsAskedAtMostOncePerInterval) {
  CountingPoll count;
  Interrupt interrupt(count.poll(), milliseconds(60'000));
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(interrupt.stop());
  EXPECT_EQ(count.calls, 1);  // the first check asks; the next ones wait for the interval
  EXPECT_EQ(interrupt.polls(), 1);
}

TEST(DecodeInterrupt, ADecodeNestedInsideThePollDoesNotAskItAgain) {
  // The poll serves messages; a command run there that decodes with the same
  // work image must not serve messages from inside it.
  test::Sandbox box;
  const QString path = largePng(box);
  WorkImage w;
  int depth = 0, deepest = 0, calls = 0;
  Interrupt interrupt(
      [&] {
        ++calls;
        deepest = std::max(deepest, ++depth);
        if (calls == 1) {
          WorkImage inner;
          inner.setInterrupt(w.interrupt());
          EXPECT_TRUE(inner.loadFromFile(path).ok);
          EXPECT_TRUE(w.loadFromFile(path).ok);  // the same work image, nested
          w.setImage(test::makePicture(10, 10));
        }
        --depth;
        return false;
      },
      milliseconds(0));
  w.setInterrupt(&interrupt);
  ASSERT_TRUE(w.loadFromFile(path).ok);
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(w.image().size(), QSize(2000, 2000));  // the outer decode's picture
}

TEST(ResampleInterrupt, AStoppedResampleLetsGoOfThePicture) {
  // With alpha: the picture is premultiplied in place first, row by row,
  // asking the interrupt there too.
  for (const bool alpha : {false, true}) {
    SCOPED_TRACE(alpha ? "with alpha" : "opaque");
    QImage picture = test::makePicture(2400, 1800);
    if (alpha) {
      picture = picture.convertToFormat(QImage::Format_ARGB32);
      picture.setPixel(0, 0, qRgba(10, 20, 30, 40));
    }
    for (const int stopAt : {3, 1000, 1900}) {
      SCOPED_TRACE(stopAt);
      WorkImage w;
      w.setImage(picture.copy());  // its own, as a decoded picture is
      CountingPoll count;
      count.stopAt = stopAt;
      Interrupt interrupt(count.poll(), milliseconds(0));
      w.setInterrupt(&interrupt);
      const Status s = w.resample(100, -1);
      if (!alpha && stopAt >= 1000) {
        EXPECT_TRUE(s.ok);  // fewer checks than that
        continue;
      }
      EXPECT_TRUE(s.isInterrupted()) << s.error.toStdString();
      EXPECT_EQ(count.calls, stopAt);
      EXPECT_TRUE(w.isEmpty());
      EXPECT_EQ(w.budget(), 0);
    }
    // Told nothing, it asks between rows, and gives the same picture.
    WorkImage w;
    w.setImage(picture.copy());
    CountingPoll again;
    Interrupt quiet(again.poll(), milliseconds(0));
    w.setInterrupt(&quiet);
    ASSERT_TRUE(w.resample(100, -1).ok);
    EXPECT_GE(again.calls, alpha ? 1800 + 75 : 75);
    EXPECT_TRUE(test::firstDifferingPixel(w.image(), resampleLanczos3(picture, 100, 75)).isEmpty());
  }
}

TEST(ResampleInterrupt, ACommandRunInsideThePollMayUseTheWorkImage) {
  // The picture being resampled is held apart: replacing the work image's
  // picture from inside the poll neither disturbs the resample nor survives it.
  WorkImage w;
  const QImage picture = test::makePicture(2400, 1800);
  w.setImage(picture);
  int calls = 0;
  Interrupt interrupt(
      [&] {
        if (++calls == 2) w.setImage(test::makePicture(30, 30, Qt::red));
        return false;
      },
      milliseconds(0));
  w.setInterrupt(&interrupt);
  ASSERT_TRUE(w.resample(240, 180).ok);
  EXPECT_TRUE(test::firstDifferingPixel(w.image(), resampleLanczos3(picture, 240, 180)).isEmpty());
}

TEST(DeferredWork, WaitsUntilNoDecodeServesMessages) {
  // A command run inside a decode's poll that would decode a picture of its
  // own waits; the owner of the decode runs it once the decode is over.
  std::vector<std::string> order;
  bool servingInsidePoll = false;
  Interrupt interrupt(
      [&] {
        servingInsidePoll = decodeServingMessages();
        deferUntilDecodeEnds([&] { order.push_back("preview"); });
        runDeferredWork();  // inside the poll: nothing runs
        order.push_back("poll");
        return false;
      },
      milliseconds(0));
  EXPECT_FALSE(decodeServingMessages());
  EXPECT_FALSE(interrupt.stop());
  EXPECT_TRUE(servingInsidePoll);
  EXPECT_FALSE(decodeServingMessages());
  EXPECT_EQ(order, std::vector<std::string>({"poll"}));
  runDeferredWork();
  EXPECT_EQ(order, std::vector<std::string>({"poll", "preview"}));
  runDeferredWork();  // each runs once
  EXPECT_EQ(order.size(), 2u);
}

}  // namespace
}  // namespace lvx::image
