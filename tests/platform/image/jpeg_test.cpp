/*
 * Exercises the JPEG codec's header reader, its scaled decoder and its encoder on fixtures, on
 * shared test pictures and on bytes edited in place. Small helpers build the inputs: payloadOf
 * finds a marker segment so tests can patch frame fields, tiffWithEntry and withExif splice a
 * one-entry EXIF block after the start marker, and difference measures how close two pictures are.
 * The tests cover header reads that ask for more data, orientation in either byte order, the
 * choice and rounding of scale denominators, the pixel cap, cut and noisy files, conversion to
 * RGB32, and encoder quality, subsampling and alpha.
 */
#include "platform/image/jpeg.h"

#include "support/sandbox.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace lvx::image::jpeg {
namespace {

// Views the array's bytes without copying. The span stays valid only while the array lives
// unchanged.
std::span<const std::uint8_t> bytesOf(const QByteArray& b) {
  return {reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::size_t>(b.size())};
}

// A failed open is recorded as a test failure, and readAll on the unopened file gives empty bytes,
// so the caller's later assertions fail too.
QByteArray readAll(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

QByteArray fixture(const char* name) { return readAll(test::fixturesDir() + QStringLiteral("jpeg/") + name); }

// Records a failed encode and returns empty bytes, so tests can compare encodings directly.
QByteArray encoded(const QImage& image, int quality = 90) {
  auto out = encode(image, quality);
  EXPECT_TRUE(out) << out.error.toStdString();
  return out ? *out : QByteArray();
}

// Offset of the first byte after the marker segment `marker` (its payload start).
qsizetype payloadOf(const QByteArray& jpeg, std::uint8_t marker) {
  // Starts at 2 to skip the start-of-image marker. The +4 skips the two marker bytes and the two
  // length bytes. For a frame header, the payload's byte 0 is the precision, bytes 1 to 4 are
  // height and width, and byte 5 is the component count. Returns -1 when the marker is absent.
  for (qsizetype i = 2; i + 3 < jpeg.size(); ++i)
    if (std::uint8_t(jpeg[i]) == 0xFF && std::uint8_t(jpeg[i + 1]) == marker) return i + 4;
  return -1;
}

// Mean and largest per-channel difference of two pictures of one size.
struct Diff {
  // These defaults stand for pictures of different sizes, so any closeness bound checked against
  // them fails.
  double mean = 1e9;
  int max = 255;
};
Diff difference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return {};
  // mean first sums every channel difference, then is divided by the number of channel samples.
  // For 67 by 45 pixels that is 9045.
  Diff d{0, 0};
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      for (int c : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) {
        d.mean += c;
        d.max = std::max(d.max, c);
      }
    }
  }
  d.mean /= 3.0 * a.width() * a.height();
  return d;
}

// A TIFF block with one IFD0 entry.
QByteArray tiffWithEntry(bool little, std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                         std::uint16_t value) {
  // Layout: the byte order mark, 42, the offset 8 to IFD0, one entry (tag, type, count and a
  // 16-bit value padded to four bytes), then a zero next-IFD offset, 26 bytes in all.
  QByteArray t;
  auto u16 = [&](std::uint16_t v) {
    if (little) t.append(char(v & 0xFF)).append(char(v >> 8));
    else t.append(char(v >> 8)).append(char(v & 0xFF));
  };
  auto u32 = [&](std::uint32_t v) {
    if (little) { u16(v & 0xFFFF); u16(v >> 16); }
    else { u16(v >> 16); u16(v & 0xFFFF); }
  };
  t.append(little ? "II" : "MM");
  u16(42);
  u32(8);
  u16(1);
  u16(tag);
  u16(type);
  u32(count);
  // A SHORT value fills the first two bytes of the four-byte value field, so two zero bytes follow
  // it in either byte order.
  u16(value);
  u16(0);
  u32(0);
  return t;
}

// Inserts an EXIF segment holding `tiff` right after the start marker.
QByteArray withExif(const QByteArray& jpeg, const QByteArray& tiff) {
  QByteArray app1("\xFF\xE1", 2);
  // The segment length counts its own two bytes, the six-byte Exif identifier and the TIFF block,
  // but not the marker. A 26-byte block gives 34.
  const int length = 2 + 6 + int(tiff.size());
  app1.append(char(length >> 8)).append(char(length & 0xFF));
  app1.append("Exif\0\0", 6).append(tiff);
  // Keeps the start-of-image marker first and puts the APP1 segment ahead of every other segment.
  return jpeg.left(2) + app1 + jpeg.mid(2);
}

QByteArray withOrientation(const QByteArray& jpeg, int orientation) {
  // Tag 0x0112 with type 3 (SHORT) and one value, written little-endian.
  return withExif(jpeg, tiffWithEntry(true, 0x0112, 3, 1, std::uint16_t(orientation)));
}

// Given the whole file, each frame kind reads in one call with more cleared. Orientation is 1 when
// no EXIF is present.
TEST(JpegHeader, ReadsSizeAndComponentsOfEachKindOfFrame) {
  struct Case {
    const char* file;
    int width, height, components;
  };
  for (const Case& c : {Case{"baseline_67x45.jpg", 67, 45, 3}, Case{"progressive_67x45.jpg", 67, 45, 3},
                        Case{"grey_67x45.jpg", 67, 45, 1}, Case{"cmyk_adobe_32x24.jpg", 32, 24, 4}}) {
    SCOPED_TRACE(c.file);
    const QByteArray bytes = fixture(c.file);
    bool more = true;
    const auto h = readHeader(bytesOf(bytes), &more);
    ASSERT_TRUE(h) << h.error.toStdString();
    EXPECT_FALSE(more);
    EXPECT_EQ(h->width, c.width);
    EXPECT_EQ(h->height, c.height);
    EXPECT_EQ(h->components, c.components);
    EXPECT_EQ(h->orientation, 1);
  }
}

TEST(JpegHeader, AsksForMoreDataUntilTheFrameHeaderIsInTheBuffer) {
  // Two large application segments push the frame header past 64 KiB.
  QByteArray big(2, '\0');
  big[0] = char(0xFF);
  big[1] = char(0xE2);
  // The length field 0xFFFF counts itself, so with its marker the segment is 65537 bytes, of which
  // 65533 are filler.
  big.append(char(0xFF)).append(char(0xFF)).append(QByteArray(65533, 'x'));
  const QByteArray base = withOrientation(fixture("baseline_67x45.jpg"), 6);
  const QByteArray jpeg = base.left(2) + big.mid(2) + big.mid(2) + base.mid(2);
  // payloadOf gives the precision byte. Six more reach one past the component count, so a prefix
  // of sofEnd bytes ends right after it.
  const qsizetype sofEnd = payloadOf(jpeg, 0xC0) + 6;  // through the component count
  ASSERT_GT(sofEnd, 2 * 65537);

  // Every prefix short of the full frame header must fail with more set. This includes empty
  // input, cuts inside the large segments, and one byte short.
  for (qsizetype cut : {qsizetype(0), qsizetype(1), qsizetype(2), qsizetype(3), qsizetype(100),
                        qsizetype(64 * 1024), qsizetype(65539), sofEnd - 1}) {
    SCOPED_TRACE(cut);
    bool more = false;
    EXPECT_FALSE(readHeader(bytesOf(jpeg.left(cut)), &more));
    EXPECT_TRUE(more);
  }
  bool more = true;
  // No scan follows, yet the header reads. Orientation 6 is a quarter turn, so the upright width
  // is the stored height, 45.
  const auto h = readHeader(bytesOf(jpeg.left(sofEnd)), &more);
  ASSERT_TRUE(h) << h.error.toStdString();
  EXPECT_FALSE(more);
  EXPECT_EQ(h->width, 67);
  EXPECT_EQ(h->orientation, 6);
  EXPECT_EQ(h->uprightWidth(), 45);

  // Bytes that can never become a JPEG fail without asking for more: another format's signature, a
  // start marker followed by non-marker bytes, and an end marker directly after the start.
  for (const QByteArray& junk : {QByteArray("GIF89a"), QByteArray("\xFF\xD8\x00\x00", 4),
                                 QByteArray("\xFF\xD8\xFF\xD9")}) {
    SCOPED_TRACE(junk.toHex().toStdString());
    bool m = true;
    EXPECT_FALSE(readHeader(bytesOf(junk), &m));
    EXPECT_FALSE(m);
  }
}

// Only one orientation tag of type SHORT with one value from 1 to 8 counts. Another tag, type,
// count or value, or a TIFF block that is cut, has a bad byte order mark or magic, or points its
// IFD past its end, leaves the default 1, while the header still reads.
TEST(JpegHeader, ReadsExifOrientationFromEitherByteOrderAndIgnoresOddEntries) {
  struct Case {
    const char* what;
    QByteArray tiff;
    int expected;
  };
  const QByteArray good = tiffWithEntry(true, 0x0112, 3, 1, 6);
  const Case cases[] = {
      {"little-endian", good, 6},
      {"big-endian", tiffWithEntry(false, 0x0112, 3, 1, 8), 8},
      {"another tag only", tiffWithEntry(true, 0x0110, 3, 1, 6), 1},
      {"zero", tiffWithEntry(true, 0x0112, 3, 1, 0), 1},
      {"nine", tiffWithEntry(false, 0x0112, 3, 1, 9), 1},
      {"LONG type", tiffWithEntry(true, 0x0112, 4, 1, 6), 1},
      {"two values", tiffWithEntry(false, 0x0112, 3, 2, 6), 1},
      {"cut entry", good.left(16), 1},
      {"bad byte order", QByteArray("IM") + good.mid(2), 1},
      {"bad magic", good.left(2) + QByteArray("\x2B\x00", 2) + good.mid(4), 1},
      {"IFD beyond the block", good.left(4) + QByteArray("\xFF\x00\x00\x00", 4) + good.mid(8), 1},
      {"empty", QByteArray(), 1},
  };
  const QByteArray base = fixture("baseline_67x45.jpg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto h = readHeader(bytesOf(withExif(base, c.tiff)));
    ASSERT_TRUE(h) << h.error.toStdString();
    EXPECT_EQ(h->orientation, c.expected);
  }
}

// Each expected value is the largest of 8, 4, 2 and 1 whose rounded-up scaled size still covers
// the request on both axes. For 1601 by 1201 into 201 by 151, an eighth gives exactly 201 by 151.
// Asking for 202 wide needs a quarter, 401.
TEST(JpegScale, AutoPicksTheLargestReductionThatCoversTheRequest) {
  struct Case {
    int w, h, reqW, reqH, expected;
  };
  for (const Case& c : {Case{4000, 3000, 182, 143, 8}, Case{4000, 3000, 600, 400, 4}, Case{4000, 3000, 1200, 900, 2},
                        Case{4000, 3000, 2001, 10, 1}, Case{300, 200, 600, 400, 1}, Case{1601, 1201, 201, 151, 8},
                        Case{1601, 1201, 202, 151, 4}}) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " into " << c.reqW << "x" << c.reqH);
    EXPECT_EQ(autoDenominator(c.w, c.h, c.reqW, c.reqH), c.expected);
  }
}

// scaledSize is a ceiling division: 1601 at a quarter is 400.25, giving 401. Each size is encoded
// as one flat colour, so the middle pixel's blue stays near 200 at any scale. A denominator of 3
// is refused.
TEST(JpegDecode, ScaledSizesRoundUp) {
  struct Case {
    int w, h, denominator, outW, outH;
  };
  const Case cases[] = {{1600, 1200, 4, 400, 300}, {300, 200, 4, 75, 50},  {1601, 1201, 4, 401, 301},
                        {1601, 1201, 8, 201, 151}, {1601, 1201, 2, 801, 601}, {1601, 1201, 1, 1601, 1201}};
  QByteArray jpeg;
  QSize encodedSize;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at 1/" << c.denominator);
    // Consecutive cases share a size, so a picture is encoded only when the size changes.
    if (encodedSize != QSize(c.w, c.h)) {
      QImage flat(c.w, c.h, QImage::Format_RGB32);
      flat.fill(qRgb(90, 140, 200));
      jpeg = encoded(flat, 50);
      encodedSize = flat.size();
    }
    EXPECT_EQ(scaledSize(c.w, c.denominator), c.outW);
    const auto img = decode(bytesOf(jpeg), c.denominator);
    ASSERT_TRUE(img) << img.error.toStdString();
    EXPECT_EQ(img->size(), QSize(c.outW, c.outH));
    EXPECT_EQ(img->format(), QImage::Format_RGB32);
    const QRgb mid = img->pixel(c.outW / 2, c.outH / 2);
    EXPECT_NEAR(qBlue(mid), 200, 3);
    EXPECT_EQ(qAlpha(mid), 255);
  }
  EXPECT_FALSE(decode(bytesOf(jpeg), 3));
}

// Each shared orientation file must report its tag and decode close to the upright picture. Its
// horizontal mirror must stay far off, so a decode that only mirrors or ignores the turn cannot
// pass.
TEST(JpegDecode, ExifOrientationsGiveTheUprightPicture) {
  const QString dir = test::testdataDir() + QStringLiteral("jpeg-orientation/");
  const auto upright = decode(bytesOf(readAll(dir + QStringLiteral("hopper.jpg"))), 1);
  ASSERT_TRUE(upright) << upright.error.toStdString();
  for (int o = 2; o <= 8; ++o) {
    SCOPED_TRACE(o);
    const QByteArray bytes = readAll(dir + QStringLiteral("hopper_orientation_%1.jpg").arg(o));
    const auto h = readHeader(bytesOf(bytes));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->orientation, o);
    const auto img = decode(bytesOf(bytes), 1);
    ASSERT_TRUE(img) << img.error.toStdString();
    // Stored again with other losses, so close rather than equal (about 5
    // levels on average; a wrong turn or mirror gives about 60).
    EXPECT_LT(difference(*img, *upright).mean, 8.0);
    EXPECT_GT(difference(img->mirrored(true, false), *upright).mean, 30.0);
  }
}

// A 64 by 32 picture decoded at a half gives 32 by 16, or 16 by 32 for orientations 5 to 8, which
// transpose it. The table says which stored quadrant lands in each corner: 6 turns clockwise, so
// the bottom-left blue comes to the top left.
TEST(JpegDecode, TurnsNonSquarePicturesWithSwappedSizes) {
  // Quadrants of distinct colours show where each stored corner lands.
  const QRgb R = qRgb(255, 0, 0), G = qRgb(0, 255, 0), B = qRgb(0, 0, 255), W = qRgb(255, 255, 255);
  QImage stored(64, 32, QImage::Format_RGB32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) stored.setPixel(x, y, y < 16 ? (x < 32 ? R : G) : (x < 32 ? B : W));
  const QByteArray jpeg = encoded(stored, 95);
  struct Case {
    int orientation;
    QRgb topLeft, topRight, bottomLeft, bottomRight;
  };
  const Case cases[] = {{1, R, G, B, W}, {2, G, R, W, B}, {3, W, B, G, R}, {4, B, W, R, G},
                        {5, R, B, G, W}, {6, B, R, W, G}, {7, W, G, B, R}, {8, G, W, R, B}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    const auto img = decode(bytesOf(withOrientation(jpeg, c.orientation)), 2);
    ASSERT_TRUE(img) << img.error.toStdString();
    const bool turned = c.orientation >= 5;
    ASSERT_EQ(img->size(), turned ? QSize(16, 32) : QSize(32, 16));
    // Corners are sampled one pixel in from each edge. The tolerance of 40 per channel absorbs
    // JPEG losses.
    const int r = img->width() - 2, b = img->height() - 2;
    auto near = [](QRgb got, QRgb want) {
      return std::abs(qRed(got) - qRed(want)) < 40 && std::abs(qGreen(got) - qGreen(want)) < 40 &&
             std::abs(qBlue(got) - qBlue(want)) < 40;
    };
    EXPECT_TRUE(near(img->pixel(1, 1), c.topLeft));
    EXPECT_TRUE(near(img->pixel(r, 1), c.topRight));
    EXPECT_TRUE(near(img->pixel(1, b), c.bottomLeft));
    EXPECT_TRUE(near(img->pixel(r, b), c.bottomRight));
  }
}

TEST(JpegDecode, TheCapHoldsForTheSizeDecodedAndGarbageIsRefused) {
  QByteArray huge = fixture("baseline_67x45.jpg");
  const qsizetype sof = payloadOf(huge, 0xC0);
  ASSERT_GT(sof, 0);
  // After the precision byte come height and width, big-endian. Setting all four bytes to 0xFF
  // makes both 65535, so the header reads but the full decode exceeds the cap.
  for (int i = 1; i <= 4; ++i) huge[sof + i] = char(0xFF);  // height and width 65535
  const auto h = readHeader(bytesOf(huge));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->width, 65535);
  const auto img = decode(bytesOf(huge), 1);
  ASSERT_FALSE(img);
  EXPECT_TRUE(img.error.contains(QStringLiteral("larger than 150 megapixels"))) << img.error.toStdString();
  // A panorama of 400 megapixels is refused at full size, but decoded at an
  // eighth it is 6.25 megapixels and gets a picture.
  QByteArray panorama = fixture("baseline_67x45.jpg");
  // 0x4E20 is 20000. 20000 by 20000 is 400 megapixels, while an eighth, 2500 by 2500, is 6.25.
  panorama[sof + 1] = panorama[sof + 3] = char(0x4E);  // 20000 x 20000
  panorama[sof + 2] = panorama[sof + 4] = char(0x20);
  EXPECT_FALSE(decode(bytesOf(panorama), 1));
  const auto eighth = decode(bytesOf(panorama), 8);
  ASSERT_TRUE(eighth) << eighth.error.toStdString();
  EXPECT_EQ(eighth->size(), QSize(2500, 2500));

  const QByteArray small = fixture("baseline_67x45.jpg");
  // The third argument is a pixel limit on the decoded size. At full size 67 by 45 is 3015 pixels.
  // At a half it rounds up to 34 by 23, or 782. One pixel less than each is refused.
  EXPECT_FALSE(decode(bytesOf(small), 1, 67 * 45 - 1));
  EXPECT_TRUE(decode(bytesOf(small), 1, 67 * 45));
  EXPECT_FALSE(decode(bytesOf(small), 2, 34 * 23 - 1));
  EXPECT_TRUE(decode(bytesOf(small), 2, 34 * 23));

  std::mt19937 rng(7);
  QByteArray noise(4000, '\0');
  for (char& c : noise) c = char(rng());
  // Real headers through ten bytes past the scan header's payload start, followed by noise where
  // scan data belongs.
  QByteArray headed = small.left(payloadOf(small, 0xDA) + 10) + noise;  // real headers, noise for data
  // All of these must be refused: empty input, a start marker and one stray byte, pure noise, a
  // start marker before noise, and headers cut inside the frame header before noise.
  for (const QByteArray& junk : {QByteArray(), QByteArray("\xFF\xD8\xFF", 3), noise, QByteArray("\xFF\xD8") + noise,
                                 small.left(payloadOf(small, 0xC0) + 8) + noise}) {
    EXPECT_FALSE(decode(bytesOf(junk), 1));
  }
  // Noise in the entropy-coded data is a damaged picture, not a failure.
  const auto noisy = decode(bytesOf(headed), 1);
  // Either outcome is allowed here. Only a decode that succeeds must keep the frame size.
  if (noisy) {
    EXPECT_EQ(noisy->size(), QSize(67, 45));
  }
}

TEST(JpegDecode, CutFilesNeverCrashAndNeedSomePictureData) {
  for (const char* name : {"baseline_67x45.jpg", "progressive_67x45.jpg", "grey_67x45.jpg", "cmyk_adobe_32x24.jpg"}) {
    SCOPED_TRACE(name);
    const QByteArray whole = fixture(name);
    const auto full = decode(bytesOf(whole), 1);
    ASSERT_TRUE(full);
    const qsizetype sos = payloadOf(whole, 0xDA);
    ASSERT_GT(sos, 0);
    // Adds the scan header's big-endian length, read from the two bytes before its payload, less
    // those two bytes, giving where entropy-coded data starts. A cut at or before that holds no
    // picture data and must fail. A later cut may decode, but then only at the scaled frame size.
    const qsizetype scanData = sos + ((std::uint8_t(whole[sos - 2]) << 8) | std::uint8_t(whole[sos - 1])) - 2;
    for (qsizetype cut = 0; cut < whole.size(); ++cut) {
      for (int denominator : {1, 4}) {
        const auto img = decode(bytesOf(whole.left(cut)), denominator);
        if (cut <= scanData) {
          EXPECT_FALSE(img) << "cut at " << cut;
        } else if (img) {
          EXPECT_EQ(img->size(), QSize(scaledSize(full->width(), denominator),
                                       scaledSize(full->height(), denominator)));
        }
      }
    }
    // Half the scan data still gives the whole picture size.
    EXPECT_TRUE(decode(bytesOf(whole.left((scanData + whole.size()) / 2)), 1));
  }
}

// Grey decodes with equal channels and full alpha, sampled every seventh row and fifth column.
// Each sample must lie within 12 of the grey value of the colour fixture at the same point.
TEST(JpegDecode, GreyAndCmykBecomeRgb32) {
  const auto grey = decode(bytesOf(fixture("grey_67x45.jpg")), 1);
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->format(), QImage::Format_RGB32);
  const auto colour = decode(bytesOf(fixture("baseline_67x45.jpg")), 1);
  ASSERT_TRUE(colour);
  for (int y = 0; y < grey->height(); y += 7) {
    for (int x = 0; x < grey->width(); x += 5) {
      const QRgb p = grey->pixel(x, y);
      ASSERT_EQ(qRed(p), qGreen(p));
      ASSERT_EQ(qGreen(p), qBlue(p));
      ASSERT_EQ(qAlpha(p), 255);
      EXPECT_NEAR(qRed(p), qGray(colour->pixel(x, y)), 12);
    }
  }

  // Adobe CMYK is stored inverted; reading it plain would give a negative.
  const auto cmyk = decode(bytesOf(fixture("cmyk_adobe_32x24.jpg")), 1);
  ASSERT_TRUE(cmyk) << cmyk.error.toStdString();
  // The reference picture is converted to RGB32 so difference compares the same channel layout.
  const QImage ref = QImage(test::fixturesDir() + QStringLiteral("jpeg/cmyk_adobe_32x24_ref.png"))
                         .convertToFormat(QImage::Format_RGB32);
  EXPECT_LT(difference(*cmyk, ref).mean, 6.0);
}

TEST(JpegEncode, RoundTripStaysCloseAndUses420) {
  const QImage picture = test::makePicture(160, 120);
  const QByteArray jpeg = encoded(picture, 90);
  const auto back = decode(bytesOf(jpeg), 1);
  ASSERT_TRUE(back) << back.error.toStdString();
  EXPECT_EQ(back->size(), picture.size());
  EXPECT_LT(difference(*back, picture).mean, 2.5);

  const qsizetype sof = payloadOf(jpeg, 0xC0);  // baseline frame
  ASSERT_GT(sof, 0);
  // Payload byte 5 is the component count. Bytes 7 and 10 hold the sampling factors of the first
  // and second components, high nibble horizontal.
  EXPECT_EQ(std::uint8_t(jpeg[sof + 5]), 3);
  EXPECT_EQ(std::uint8_t(jpeg[sof + 7]), 0x22);  // luma 2x2, chroma 1x1
  EXPECT_EQ(std::uint8_t(jpeg[sof + 10]), 0x11);

  // Opaque pixels with an alpha channel encode as without one (transparent
  // ones are laid on white: below); other formats are converted first.
  EXPECT_EQ(encoded(picture.convertToFormat(QImage::Format_ARGB32), 90), jpeg);
  EXPECT_EQ(encoded(picture.convertToFormat(QImage::Format_RGB888), 90), jpeg);

  // Quality is held to the range 1 to 100, so 0 encodes as 1 and 250 as 100. A lower quality must
  // give a smaller file, and a null image is refused.
  EXPECT_EQ(encoded(picture, 0), encoded(picture, 1));
  EXPECT_EQ(encoded(picture, 250), encoded(picture, 100));
  EXPECT_LT(encoded(picture, 20).size(), encoded(picture, 75).size());
  EXPECT_FALSE(encode(QImage(), 75));
}

TEST(JpegEncode, TransparentPartsAreLaidOnWhite) {
  // Transparent black on the left, half-transparent red, opaque blue on the right.
  QImage pic(48, 16, QImage::Format_ARGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 48; ++x)
      pic.setPixel(x, y, x < 16 ? qRgba(0, 0, 0, 0) : x < 32 ? qRgba(255, 0, 0, 128) : qRgba(0, 0, 255, 255));
  const auto bytes = encode(pic, 100);
  ASSERT_TRUE(bytes);
  const auto back = decode(bytesOf(*bytes), 1);
  ASSERT_TRUE(back);
  // A tolerance of 12 per channel covers JPEG losses even at quality 100.
  const auto near = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 12 && std::abs(qGreen(a) - qGreen(b)) <= 12 &&
           std::abs(qBlue(a) - qBlue(b)) <= 12;
  };
  EXPECT_TRUE(near(back->pixel(4, 8), qRgb(255, 255, 255))) << std::hex << back->pixel(4, 8);
  // Half-transparent red on white keeps red at 255, while green and blue become 255 × (1 −
  // 128/255), or 127.
  EXPECT_TRUE(near(back->pixel(24, 8), qRgb(255, 127, 127))) << std::hex << back->pixel(24, 8);
  EXPECT_TRUE(near(back->pixel(44, 8), qRgb(0, 0, 255))) << std::hex << back->pixel(44, 8);
}

}  // namespace
}  // namespace lvx::image::jpeg
