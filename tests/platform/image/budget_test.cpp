// One memory budget for a picture, whatever is made of it: a decode that
// would not fit is refused before its pixels are allocated and says so
// (Status::isRefused, apart from damaged files), and a resample of the
// picture held stays within the picture's budget too.

#include "platform/image/limits.h"
#include "platform/image/resample.h"
#include "platform/image/work_image.h"

#include "support/image_compare.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

namespace lvx::image {
namespace {

QString fixture(const char* relative) { return test::fixturesDir() + QLatin1String(relative); }

TEST(DecodeBudget, PicturesRefusedForTheirSizeSaySoApartFromDamagedOnes) {
  struct Case {
    const char* file;
    bool refused;
  } cases[] = {
      // More scans than any encoder writes.
      {"jpeg/progressive_150_scans_64x48.jpg", true},
      // A progressive 30000 x 20000 frame: its coefficients alone would take
      // gigabytes, whatever the scale (the file holds a small picture's data).
      {"jpeg/progressive_30000x20000_cut.jpg", true},
      // Headers beyond the pixel cap.
      {"malformed/png_65535x65535_header.png", true},
      {"malformed/tiff_100000x100000_header.tif", true},
      // Damaged, not too large.
      {"malformed/pcx_rle_truncated.pcx", false},
      {"malformed/tga_rle_truncated.tga", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WorkImage w;
    w.setJpegScale(JpegScale::Quarter);
    const Status s = w.loadFromFile(fixture(c.file));
    EXPECT_FALSE(s.ok);
    EXPECT_FALSE(s.error.isEmpty());
    EXPECT_EQ(s.isRefused(), c.refused) << s.error.toStdString();
    EXPECT_FALSE(s.isInterrupted());
  }
}

// A WebP file of the given chunks (each a four-character kind and its data).
QByteArray webpFile(std::initializer_list<std::pair<const char*, QByteArray>> chunks) {
  QByteArray body("WEBP");
  for (const auto& [kind, data] : chunks) {
    body += kind;
    const quint32 size = quint32(data.size());
    for (int i = 0; i < 4; ++i) body += char((size >> (8 * i)) & 0xFF);
    body += data;
    if (data.size() & 1) body += '\0';
  }
  QByteArray file("RIFF");
  const quint32 size = quint32(body.size());
  for (int i = 0; i < 4; ++i) file += char((size >> (8 * i)) & 0xFF);
  return file + body;
}

QByteArray le(quint32 value, int bytes) {
  QByteArray out;
  for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
  return out;
}

TEST(DecodeBudget, WebPPicturesWhoseDecodeWouldNotFitBesideThemAreRefused) {
  // 6000 x 6000: 144 MB of pixels. A lossy picture needs little beside them;
  // a lossless one a second picture's worth, an alpha plane a byte or two a
  // pixel, an animation a canvas and its frame. Only the headers are real:
  // a picture that may be decoded fails as damaged.
  const int w = 6000, h = 6000;
  const QByteArray garbage(64, '\x55');
  const QByteArray lossy = QByteArray("\x10\x02\x00\x9d\x01\x2a", 6) + le(w, 2) + le(h, 2) + garbage;
  const QByteArray lossless = QByteArray("\x2f") + le(quint32(w - 1) | quint32(h - 1) << 14, 4) + garbage;
  const auto extended = [&](quint8 flags) { return QByteArray(1, char(flags)) + le(0, 3) + le(w - 1, 3) + le(h - 1, 3); };
  struct Case {
    const char* name;
    QByteArray file;
    bool refused;
  } cases[] = {
      {"lossy", webpFile({{"VP8 ", lossy}}), false},
      {"lossless", webpFile({{"VP8L", lossless}}), true},
      {"extended lossy", webpFile({{"VP8X", extended(0)}, {"ICCP", QByteArray(99, 'p')}, {"VP8 ", lossy}}), false},
      {"extended lossless", webpFile({{"VP8X", extended(0)}, {"ICCP", QByteArray(99, 'p')}, {"VP8L", lossless}}),
       true},
      {"lossy with alpha", webpFile({{"VP8X", extended(0x10)}, {"ALPH", garbage}, {"VP8 ", lossy}}), true},
      {"animation", webpFile({{"VP8X", extended(0x12)}, {"ANIM", QByteArray(6, '\0')}}), true},
  };
  test::Sandbox box;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WorkImage work;
    const Status s = work.loadFromFile(box.write(QStringLiteral("p.webp"), c.file));
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.isRefused(), c.refused) << s.error.toStdString();
  }
  // A real picture of each kind still decodes.
  const QImage picture = test::makePicture(37, 21);
  for (const int quality : {80, 100}) {
    WorkImage work;
    EXPECT_TRUE(work.loadFromFile(box.write(QStringLiteral("q.webp"), test::encodeWithQt(picture, "webp", quality))).ok);
    EXPECT_EQ(work.image().size(), picture.size());
  }
}

TEST(DecodeBudget, AResampleOfThePictureHeldStaysWithinItsBudget) {
  // A thin picture: 48 KB of pixels, so a budget of about 64 MB. 100 pixels
  // wide it would be 100 x 1,200,000 (480 MB): refused, the picture kept.
  WorkImage w;
  w.setImage(test::makePicture(1, 12000));
  EXPECT_EQ(w.budget(), decodeBudget(1, 12000));
  const Status wide = w.resample(100, -1);
  EXPECT_FALSE(wide.ok);
  EXPECT_TRUE(wide.isRefused()) << wide.error.toStdString();
  EXPECT_EQ(w.image().size(), QSize(1, 12000));
  // Reduced, it fits.
  ASSERT_TRUE(w.resample(1, 1000).ok);
  EXPECT_EQ(w.image().size(), QSize(1, 1000));

  // Enlarging a small picture within the working memory is fine.
  w.setImage(test::makePicture(32, 32));
  EXPECT_TRUE(w.resample(100, 100).ok);
}

TEST(DecodeBudget, ADecodedJpegKeepsTheBudgetOfTheWholePicture) {
  // Read at a quarter, the picture's budget is still that of its full size:
  // what is made of it may be as large as the picture itself.
  test::Sandbox box;
  WorkImage w;
  w.setImage(test::makePicture(800, 600));
  w.setJpegQuality(90);
  const QString path = box.file(QStringLiteral("p.jpg"));
  ASSERT_TRUE(w.saveToFile(path).ok);
  w.setJpegScale(JpegScale::Quarter);
  ASSERT_TRUE(w.loadFromFile(path).ok);
  EXPECT_EQ(w.image().size(), QSize(200, 150));
  EXPECT_EQ(w.budget(), decodeBudget(800, 600));
}

TEST(ResampleMemory, ReducingAHugePictureNeedsNoSecondPicturesWorth) {
  // 144 megapixels to a screen: the intermediate is made in bands.
  const std::int64_t picture = std::int64_t(12000) * 12000 * 4;
  const std::int64_t working = resampleBytes(QSize(12000, 12000), QSize(1280, 800));
  EXPECT_LT(working, std::int64_t(32) << 20);
  EXPECT_LE(picture + working, decodeBudget(12000, 12000));
  // A copy of the source is counted when one is made.
  EXPECT_GE(resampleBytes(QSize(12000, 12000), QSize(1280, 800), true), picture);
}

TEST(ResampleMemory, ForTheScreenSmallPicturesTakeTheFastFilterLargeOnesTheBudgetedOne) {
  // Below 4 megapixels a converted copy is small and Qt's smooth filter is
  // fast; above, the picture is resampled in place within its budget.
  for (const QSize size : {QSize(1600, 1200), QSize(2400, 1800)}) {
    SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
    const QImage picture = test::makePicture(size.width(), size.height());
    WorkImage w;
    w.setImage(picture);
    ASSERT_TRUE(w.resampleForDisplay(640, 480).ok);
    const bool large = std::int64_t(size.width()) * size.height() >= WorkImage::kInterruptFromPixels;
    const QImage expected = large ? resampleLanczos3(picture, 640, 480)
                                  : picture.scaled(640, 480, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_TRUE(test::firstDifferingPixel(w.image(), expected).isEmpty());
  }
}

TEST(ResampleMemory, BandsGiveExactlyTheSamePixels) {
  const QImage source = test::makePicture(301, 257);
  QImage alpha = test::makePicture(301, 257).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < alpha.height(); ++y)
    for (int x = 0; x < alpha.width(); ++x) {
      const QRgb p = alpha.pixel(x, y);
      alpha.setPixel(x, y, qRgba(qRed(p), qGreen(p), qBlue(p), (x * 7 + y * 3) % 256));
    }
  for (const QImage& picture : {source, alpha}) {
    for (const QSize size : {QSize(97, 61), QSize(640, 480), QSize(300, 10)}) {
      SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
      const QImage whole = resampleLanczos3(picture, size.width(), size.height());
      // One output row per band, then seven.
      for (const std::int64_t band : {std::int64_t(picture.width()) * 8, std::int64_t(picture.width()) * 8 * 7}) {
        const QImage banded = resampleLanczos3(picture, size.width(), size.height(), nullptr, band);
        EXPECT_TRUE(test::firstDifferingPixel(banded, whole).isEmpty()) << test::firstDifferingPixel(banded, whole).toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace lvx::image
