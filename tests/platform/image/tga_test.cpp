/*
 * Checks the TGA decoder, header reader and encoder from tga.h. Decoding is compared with PNG
 * references for shared sample files, then with files built by makeTga that each isolate one rule:
 * RLE packets that run across lines, the four origins, 16-bit attribute bits, all-zero alpha,
 * colour-map offsets, malformed files and the caller's pixel cap. The header tests require sniff
 * and readHeader to refuse the same implausible headers. The encoder tests decode what encode
 * writes and inspect its header bytes and length.
 */
#include "platform/image/tga.h"

#include "support/codec_checks.h"
#include "support/sandbox.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <vector>

namespace lvx::image::tga {
namespace {

using test::asBytes;
using test::pixelDifference;
using test::readBytes;

// Shared samples are read from testdata, and the hand-made broken files from fixtures.
QString shared(const QString& name) { return test::testdataDir() + QStringLiteral("tga/") + name; }
QString malformed(const QString& name) { return test::fixturesDir() + QStringLiteral("malformed/") + name; }

// An 18-byte header followed by `body`.
QByteArray makeTga(int type, int width, int height, int depth, int descriptor, const QByteArray& body,
                   int mapType = 0, int mapFirst = 0, int mapLength = 0, int mapBits = 0) {
  // Header bytes as written here: 1 map type, 2 image type, 3-4 first map entry, 5-6 map length, 7
  // map entry bits, 12-13 width, 14-15 height, 16 depth, 17 descriptor, with 16-bit fields
  // little-endian. Byte 0, the ID length, stays zero, so no ID field comes before the body.
  QByteArray b(18, '\0');
  b[1] = static_cast<char>(mapType);
  b[2] = static_cast<char>(type);
  b[3] = static_cast<char>(mapFirst & 0xFF);
  b[4] = static_cast<char>(mapFirst >> 8);
  b[5] = static_cast<char>(mapLength & 0xFF);
  b[6] = static_cast<char>(mapLength >> 8);
  b[7] = static_cast<char>(mapBits);
  b[12] = static_cast<char>(width & 0xFF);
  b[13] = static_cast<char>(width >> 8);
  b[14] = static_cast<char>(height & 0xFF);
  b[15] = static_cast<char>(height >> 8);
  b[16] = static_cast<char>(depth);
  b[17] = static_cast<char>(descriptor);
  return b + body;
}

// Each value is narrowed to one byte, so the tests can write byte values as plain numbers.
QByteArray bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b.append(static_cast<char>(v));
  return b;
}

// Every {size}_{mode}_{origin}_{raw|rle}.tga beside its {size}_{mode}.png.
TEST(TgaDecode, MatchesThePngReferenceForEveryModeOriginAndCompression) {
  // Group 1 names the PNG reference, so a name such as 8x8_grey_tl_rle.tga is compared with
  // 8x8_grey.png; any other file in the folder is skipped.
  const QRegularExpression name(QStringLiteral("^(\\d+x\\d+_[a-z]+)_(bl|tl)_(raw|rle)(_origin)?\\.tga$"));
  const QStringList files = QDir(shared({})).entryList({QStringLiteral("*.tga")}, QDir::Files, QDir::Name);
  int compared = 0;
  for (const QString& file : files) {
    const auto m = name.match(file);
    if (!m.hasMatch()) continue;
    SCOPED_TRACE(file.toStdString());
    const QImage reference(shared(m.captured(1) + QStringLiteral(".png")));
    ASSERT_FALSE(reference.isNull());
    const QByteArray data = readBytes(shared(file));
    auto decoded = decode(asBytes(data));
    ASSERT_TRUE(decoded) << decoded.error.toStdString();
    // The decoded format must follow the reference: ARGB32 only when the PNG has alpha.
    EXPECT_EQ(decoded->format(), reference.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    EXPECT_EQ(pixelDifference(*decoded, reference).toStdString(), "");
    ++compared;
  }
  // Guards against the pattern silently matching too few files for the comparison to mean
  // anything.
  EXPECT_GE(compared, 20);
}

TEST(TgaDecode, ReadsOrRefusesTheOddFiles) {
  struct Case {
    const char* file;
    int width;  // 0: must be refused
    int height;
    bool alpha;
  } cases[] = {
      {"cross_scan_line.tga", 2, 2, false},
      {"cross_scan_line_truncated.tga", 0, 0, false},
      {"p_8.tga", 0, 0, false},  // the header alone: colour map and pixels missing
      {"p_16.tga", 128, 128, false},
      {"rgba16.tga", 2, 1, true},
      {"la.tga", 64, 64, true},
      {"rgb32rle.tga", 199, 199, false},  // 32 bits, no attribute bits: opaque
      {"rgb32rle_bottom_right.tga", 199, 199, false},
      {"rgb32rle_top_right.tga", 199, 199, false},
      {"tga_id_field.tga", 100, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QByteArray data = readBytes(shared(QString::fromLatin1(c.file)));
    ASSERT_FALSE(data.isEmpty());
    auto decoded = decode(asBytes(data));
    if (c.width == 0) {
      EXPECT_FALSE(decoded);
      // Each refused file must give an error that mentions truncation.
      EXPECT_TRUE(decoded.error.contains(QStringLiteral("truncated"))) << decoded.error.toStdString();
      continue;
    }
    ASSERT_TRUE(decoded) << decoded.error.toStdString();
    EXPECT_EQ(decoded->size(), QSize(c.width, c.height));
    EXPECT_EQ(decoded->format(), c.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  }
}

TEST(TgaDecode, RlePacketsContinueAcrossScanLines) {
  // 2 x 2 grey, bottom-left: one raw packet of 3 pixels, then one of 1.
  auto decoded = decode(asBytes(readBytes(shared(QStringLiteral("cross_scan_line.tga")))));
  ASSERT_TRUE(decoded);
  // With a bottom-left origin the first stored line is y = 1, so the first packet fills that line
  // and pixel (0, 0); a decoder that restarted packets at each line would misplace (0, 0).
  EXPECT_EQ(decoded->pixel(0, 1), qRgb(0, 0, 0));
  EXPECT_EQ(decoded->pixel(1, 1), qRgb(255, 255, 255));
  EXPECT_EQ(decoded->pixel(0, 0), qRgb(255, 255, 255));
  EXPECT_EQ(decoded->pixel(1, 0), qRgb(0, 0, 0));
}

TEST(TgaDecode, HonoursEveryOrigin) {
  // Three files with the same pixel data, stored from the bottom-left, the
  // bottom-right and the top-right.
  auto bottomLeft = decode(asBytes(readBytes(shared(QStringLiteral("rgb32rle.tga")))));
  ASSERT_TRUE(bottomLeft);
  auto bottomRight = decode(asBytes(readBytes(shared(QStringLiteral("rgb32rle_bottom_right.tga")))));
  ASSERT_TRUE(bottomRight);
  // Bottom-right data must equal the bottom-left picture flipped left to right, and top-right must
  // equal it flipped both ways.
  EXPECT_EQ(pixelDifference(*bottomRight, bottomLeft->mirrored(true, false)).toStdString(), "");
  auto topRight = decode(asBytes(readBytes(shared(QStringLiteral("rgb32rle_top_right.tga")))));
  ASSERT_TRUE(topRight);
  EXPECT_EQ(pixelDifference(*topRight, bottomLeft->mirrored(true, true)).toStdString(), "");
  // One stored line 0x10 0x20 0x30 read in each direction and origin.
  const QByteArray grey = bytes({0x10, 0x20, 0x30, 0x40, 0x50, 0x60});
  // Descriptor bit 0x20 puts the first stored line at the top and 0x10 stores each line right to
  // left: with 0x10 alone the bottom line reads 0x30, 0x20, 0x10, so its left pixel is 0x30.
  struct Case {
    int descriptor;
    int topLeft, topRight, bottomLeft;
  } cases[] = {
      {0x00, 0x40, 0x60, 0x10},  // bottom-left
      {0x20, 0x10, 0x30, 0x40},  // top-left
      {0x10, 0x60, 0x40, 0x30},  // bottom-right
      {0x30, 0x30, 0x10, 0x60},  // top-right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.descriptor);
    // Type 3 is grey, 3 by 2 at 8 bits, so the six bytes form two lines of three.
    auto decoded = decode(asBytes(makeTga(3, 3, 2, 8, c.descriptor, grey)));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(qRed(decoded->pixel(0, 0)), c.topLeft);
    EXPECT_EQ(qRed(decoded->pixel(2, 0)), c.topRight);
    EXPECT_EQ(qRed(decoded->pixel(0, 1)), c.bottomLeft);
  }
}

// The descriptor's low four bits count attribute bits: 0x21 declares one, so bit 15 becomes alpha;
// 0x20 declares none, so that bit is ignored and the picture is opaque.
TEST(TgaDecode, SixteenBitPixelsUseTheAttributeBitOnlyWhenDeclared) {
  // 0x7C00 red without the attribute bit, 0x83E0 green with it.
  const QByteArray pixels = bytes({0x00, 0x7C, 0xE0, 0x83});
  auto declared = decode(asBytes(makeTga(2, 2, 1, 16, 0x21, pixels)));
  ASSERT_TRUE(declared);
  EXPECT_EQ(declared->format(), QImage::Format_ARGB32);
  EXPECT_EQ(declared->pixel(0, 0), qRgba(255, 0, 0, 0));
  EXPECT_EQ(declared->pixel(1, 0), qRgba(0, 255, 0, 255));

  auto undeclared = decode(asBytes(makeTga(2, 2, 1, 16, 0x20, pixels)));
  ASSERT_TRUE(undeclared);
  EXPECT_EQ(undeclared->format(), QImage::Format_RGB32);
  EXPECT_EQ(undeclared->pixel(0, 0), qRgb(255, 0, 0));

  // 5-bit channels widen to the full 8-bit range: 0x1F -> 255, 0x10 -> 132.
  auto widened = decode(asBytes(makeTga(2, 1, 1, 15, 0x20, bytes({0x10, 0x00}))));
  ASSERT_TRUE(widened);
  EXPECT_EQ(widened->pixel(0, 0), qRgb(0, 0, 132));
}

TEST(TgaDecode, DeclaredAlphaThatIsZeroEverywhereIsShownOpaque) {
  // Pixels are stored blue, green, red, alpha, so the second pixel reads as red 6, green 5, blue
  // 4; descriptor 0x28 declares eight alpha bits.
  const QByteArray pixels = bytes({1, 2, 3, 0, 4, 5, 6, 0});
  auto decoded = decode(asBytes(makeTga(2, 2, 1, 32, 0x28, pixels)));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->format(), QImage::Format_RGB32);
  EXPECT_EQ(decoded->pixel(1, 0), qRgb(6, 5, 4));
}

TEST(TgaDecode, ColourMapIndexesCountFromTheFirstEntry) {
  // Entries 10 and 11 (24-bit), pixels 11 then 10, 16-bit then 8-bit indexes.
  const QByteArray map = bytes({0, 0, 255, 0, 255, 0});
  // The map starts at entry 10 and holds two entries stored blue, green, red: index 11 picks the
  // second one, green, and index 10 the first one, red.
  auto wide = decode(asBytes(makeTga(1, 2, 1, 16, 0x20, map + bytes({11, 0, 10, 0}), 1, 10, 2, 24)));
  ASSERT_TRUE(wide) << wide.error.toStdString();
  EXPECT_EQ(wide->pixel(0, 0), qRgb(0, 255, 0));
  EXPECT_EQ(wide->pixel(1, 0), qRgb(255, 0, 0));

  // Indexes 9 and 12 lie just outside the entries 10 and 11 that the map holds.
  for (int index : {9, 12}) {
    SCOPED_TRACE(index);
    auto refused = decode(asBytes(makeTga(1, 1, 1, 8, 0, map + bytes({index}), 1, 10, 2, 24)));
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("colour map")));
  }
  // A map in a true-colour file is skipped.
  auto skipped = decode(asBytes(makeTga(2, 1, 1, 24, 0, map + bytes({1, 2, 3}), 1, 0, 2, 24)));
  ASSERT_TRUE(skipped);
  EXPECT_EQ(skipped->pixel(0, 0), qRgb(3, 2, 1));
}

TEST(TgaDecode, RefusesOrSafelyDecodesMalformedFiles) {
  struct Case {
    const char* file;
    const char* reason;  // nullptr: decoded safely
  } cases[] = {
      {"tga_65535x65535.tga", "larger than 150 megapixels"},
      {"tga_zero_size.tga", "no pixels"},
      {"tga_rle_run_past_end.tga", nullptr},  // the run is clamped to the 4 pixels
      {"tga_rle_truncated.tga", "truncated"},
      {"tga_raw_short_pixels.tga", "truncated"},
      {"tga_colormap_index_out_of_range.tga", "colour map"},
      {"tga_colormap_truncated.tga", "colour map is truncated"},
      {"tga_colormapped_without_map.tga", "no colour map"},
      {"tga_id_field_past_end.tga", "image ID"},
      {"tga_pixel_depth_12.tga", "depth"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QByteArray data = readBytes(malformed(QString::fromLatin1(c.file)));
    ASSERT_FALSE(data.isEmpty());
    auto decoded = decode(asBytes(data));
    if (!c.reason) {
      ASSERT_TRUE(decoded) << decoded.error.toStdString();
      // The clamped run must still give a 2 by 2 picture with the expected grey at its far corner.
      EXPECT_EQ(decoded->size(), QSize(2, 2));
      EXPECT_EQ(decoded->pixel(1, 1), qRgb(0x7F, 0x7F, 0x7F));
      continue;
    }
    EXPECT_FALSE(decoded);
    // The reason only has to appear somewhere in the error, in any case.
    EXPECT_TRUE(decoded.error.contains(QLatin1String(c.reason), Qt::CaseInsensitive))
        << decoded.error.toStdString();
  }
}

TEST(TgaDecode, PixelCapIsTheCallersChoice) {
  // 300 by 300 is 90000 pixels: accepted under the default cap and above a cap of 65536.
  const QByteArray data = makeTga(3, 300, 300, 8, 0, QByteArray(300 * 300, '\x20'));
  EXPECT_TRUE(decode(asBytes(data)));
  auto capped = decode(asBytes(data), 65536);
  EXPECT_FALSE(capped);
  EXPECT_TRUE(capped.error.contains(QStringLiteral("larger than 65536 pixels"))) << capped.error.toStdString();
}

TEST(TgaHeader, SniffAcceptsOnlyPlausibleHeaders) {
  // Type 10 is run-length true colour; no map and no alpha bits are declared.
  const QByteArray good = makeTga(10, 4, 3, 24, 0, {});
  ASSERT_TRUE(sniff(asBytes(good)));
  auto h = readHeader(asBytes(good));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->width, 4);
  EXPECT_EQ(h->height, 3);
  EXPECT_EQ(h->imageType, 10);
  EXPECT_EQ(h->pixelDepth, 24);
  EXPECT_FALSE(h->hasAlpha);
  // Descriptor 8 declares eight attribute bits, which the header reports as alpha.
  EXPECT_TRUE(readHeader(asBytes(makeTga(2, 4, 3, 32, 8, {})))->hasAlpha);

  struct Case {
    const char* what;
    QByteArray header;
  } refused[] = {
      {"too short", good.left(17)},
      {"type 0", makeTga(0, 4, 3, 24, 0, {})},
      {"type 32", makeTga(32, 4, 3, 24, 0, {})},
      {"colour-map type 2", makeTga(2, 4, 3, 24, 0, {}, 2)},
      {"depth 24 for grey", makeTga(3, 4, 3, 24, 0, {})},
      {"depth 8 for true colour", makeTga(2, 4, 3, 8, 0, {})},
      {"colour-mapped without map", makeTga(1, 4, 3, 8, 0, {}, 0)},
      {"map entries of 7 bits", makeTga(1, 4, 3, 8, 0, {}, 1, 0, 2, 7)},
      {"zero width", makeTga(2, 0, 3, 24, 0, {})},
      {"interleaved", makeTga(2, 4, 3, 24, 0x40, {})},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(sniff(asBytes(c.header)));
    // Every header that sniff refuses must also make readHeader fail with a reason.
    EXPECT_FALSE(readHeader(asBytes(c.header)).error.isEmpty());
  }
}

struct RoundTrip {
  const char* what;
  QImage picture;
};

std::vector<RoundTrip> roundTripPictures() {
  QImage alpha(31, 17, QImage::Format_ARGB32);
  for (int y = 0; y < alpha.height(); ++y)
    for (int x = 0; x < alpha.width(); ++x) alpha.setPixel(x, y, qRgba(x * 8, y * 15, 77, (x * 37 + y * 11) % 256));
  QImage flat(300, 2, QImage::Format_RGB32);  // long runs, longer than one packet
  flat.fill(qRgb(10, 20, 30));
  // One different last pixel ends the final run early.
  flat.setPixel(299, 1, qRgb(1, 2, 3));
  return {
      {"opaque, odd width", test::makePicture(37, 23)},
      {"one pixel", test::makePicture(1, 1)},
      {"alpha", alpha},
      {"premultiplied alpha", alpha.convertToFormat(QImage::Format_ARGB32_Premultiplied)},
      {"long runs", flat},
      {"grey", test::makePicture(20, 9).convertToFormat(QImage::Format_Grayscale8)},
  };
}

TEST(TgaEncode, RoundTripsOpaqueAndAlphaPictures) {
  for (const RoundTrip& c : roundTripPictures()) {
    SCOPED_TRACE(c.what);
    auto encoded = encode(c.picture);
    ASSERT_TRUE(encoded) << encoded.error.toStdString();
    EXPECT_TRUE(sniff(asBytes(*encoded)));
    // The file must end with the 18-byte TGA footer signature, including its closing zero byte.
    EXPECT_TRUE(encoded->endsWith(QByteArray("TRUEVISION-XFILE.\0", 18)));
    auto decoded = decode(asBytes(*encoded));
    ASSERT_TRUE(decoded) << decoded.error.toStdString();
    const bool alpha = c.picture.hasAlphaChannel();
    EXPECT_EQ(decoded->format(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    EXPECT_EQ(pixelDifference(*decoded, c.picture.convertToFormat(QImage::Format_ARGB32)).toStdString(), "");
  }
  // A null picture is refused.
  EXPECT_FALSE(encode(QImage()));
}

TEST(TgaEncode, CompressesRunsAndKeepsTheBottomLeftOrigin) {
  QImage flat(300, 2, QImage::Format_RGB32);
  flat.fill(qRgb(10, 20, 30));
  auto encoded = encode(flat);
  ASSERT_TRUE(encoded);
  EXPECT_EQ(static_cast<std::uint8_t>((*encoded)[2]), 10);    // true colour, RLE
  EXPECT_EQ(static_cast<std::uint8_t>((*encoded)[17]), 0);    // bottom-left
  // An RLE packet holds at most 128 pixels, so a line of 300 takes 128 + 128 + 44, each packet one
  // count byte and three colour bytes: 2 lines by 3 packets by 4 bytes gives 24, after the 18-byte
  // header and before the 26-byte footer.
  EXPECT_EQ(encoded->size(), 18 + 6 * 4 + 26);                // three run packets a line
}

}  // namespace
}  // namespace lvx::image::tga
