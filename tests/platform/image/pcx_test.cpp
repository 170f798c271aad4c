/*
 * Exercises the PCX codec: header sniffing and reading, decoding of each supported pixel layout,
 * run-length handling, shared and malformed sample files, and round trips through the encoder.
 * makePcx assembles a 128-byte header from a Layout and appends a body. literal turns raw
 * scan-line bytes into run-length data, so each layout case can state one scan line and the exact
 * colours expected. Decoded pictures are checked pixel by pixel; refusals are checked by a
 * non-empty error or a word in it.
 */
#include "platform/image/pcx.h"

#include "support/codec_checks.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

#include <vector>

namespace lvx::image::pcx {
namespace {

using test::asBytes;
using test::pixelDifference;
using test::readBytes;

// Real sample files live under the shared test data; hand-made broken ones live under the
// fixtures' malformed folder.
QString shared(const QString& name) { return test::testdataDir() + QStringLiteral("pcx/") + name; }
QString malformed(const QString& name) { return test::fixturesDir() + QStringLiteral("malformed/") + name; }

// Each value is truncated to a byte, so values above 255 wrap.
QByteArray bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b.append(static_cast<char>(v));
  return b;
}

// Little-endian 16-bit write; b must already cover offset + 1.
void putLe16(QByteArray& b, int offset, int v) {
  b[offset] = static_cast<char>(v & 0xFF);
  b[offset + 1] = static_cast<char>(v >> 8);
}

// Run-length data that stores every byte as it is (bytes that look like run
// markers as runs of one).
QByteArray literal(const QByteArray& raw) {
  QByteArray out;
  for (char c : raw) {
    // A byte of 0xC0 or more would be read as a run marker, so it is preceded by 0xC1, a run of
    // one: 0xEE becomes C1 EE, while 0x07 stays 07.
    if (static_cast<std::uint8_t>(c) >= 0xC0) out.append('\xC1');
    out.append(c);
  }
  return out;
}

// The defaults describe a 1 x 1 picture of one 8-bit plane with 2 bytes a line, one of them
// padding.
struct Layout {
  int version = 5;
  int bitsPerPixel = 8;
  int planes = 1;
  int width = 1;
  int height = 1;
  int bytesPerLine = 2;
  QByteArray palette;  // up to 48 bytes of header palette
};

QByteArray makePcx(const Layout& l, const QByteArray& body) {
  QByteArray b(128, '\0');
  // Manufacturer byte, version, run-length encoding 1 and bits per pixel follow; the window origin
  // stays 0, 0.
  b[0] = 0x0A;
  b[1] = static_cast<char>(l.version);
  b[2] = 1;
  b[3] = static_cast<char>(l.bitsPerPixel);
  // The header stores the last column and row, so a width of 10 is written as 9.
  putLe16(b, 8, l.width - 1);
  putLe16(b, 10, l.height - 1);
  // The palette overwrites header bytes from 16 and must stay within 48 bytes to keep to its
  // field.
  b.replace(16, l.palette.size(), l.palette);
  b[65] = static_cast<char>(l.planes);
  putLe16(b, 66, l.bytesPerLine);
  return b + body;
}

// A header palette whose entry i is (16 i, 255 - 16 i, i).
QByteArray distinctPalette() {
  QByteArray p;
  for (int i = 0; i < 16; ++i) p += bytes({16 * i, 255 - 16 * i, i});
  return p;
}
// Gives the same colour distinctPalette stores at entry i, so expected pixels can be written by
// index.
QRgb distinct(int i) { return qRgb(16 * i, 255 - 16 * i, i); }

// With 1 bit, 0b10100000 0b01000000 over 10 pixels gives indexes 1 0 1 0 0 0 0 0 0 1. With 4
// planes of 1 bit, plane k supplies bit k: the first pixel reads 1,1,0,0, which is index 3, and
// the second reads 0,1,0,1, which is 10. With 2 bits, 0b00011011 gives 0 1 2 3.
TEST(PcxDecode, ReadsEveryPixelLayout) {
  // The trailing palette is a 0x0C marker followed by 256 entries (i, i / 2, 255 - i), 769 bytes
  // in all, so index 255 is (255, 127, 0).
  QByteArray trailing = bytes({0x0C});
  for (int i = 0; i < 256; ++i) trailing += bytes({i, i / 2, 255 - i});
  struct Case {
    const char* what;
    Layout layout;
    QByteArray line;  // one scan line, all planes
    QByteArray trailer;
    std::vector<QRgb> expected;
    bool alpha;
  } cases[] = {
      {"1 bit, header palette", {5, 1, 1, 10, 1, 2, bytes({0, 0, 255, 255, 255, 0})},
       bytes({0b10100000, 0b01000000}), {},
       {qRgb(255, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(0, 0, 255), qRgb(0, 0, 255),
        qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(255, 255, 0)},
       false},
      {"1 bit, blank palette", {5, 1, 1, 2, 1, 2, {}}, bytes({0b01000000, 0}), {},
       {qRgb(0, 0, 0), qRgb(255, 255, 255)}, false},
      {"1 bit x 4 planes", {5, 1, 4, 3, 1, 2, distinctPalette()},
       bytes({0b10100000, 0, 0b11000000, 0, 0b00100000, 0, 0b01000000, 0}), {},
       {distinct(3), distinct(10), distinct(5)}, false},
      {"2 bits", {5, 2, 1, 5, 1, 2, distinctPalette()}, bytes({0b00011011, 0b10000000}), {},
       {distinct(0), distinct(1), distinct(2), distinct(3), distinct(2)}, false},
      {"4 bits", {5, 4, 1, 3, 1, 2, distinctPalette()}, bytes({0xF1, 0x20}), {},
       {distinct(15), distinct(1), distinct(2)}, false},
      {"4 bits, version 3 has the default colours", {3, 4, 1, 2, 1, 2, distinctPalette()},
       bytes({0xF1}) + bytes({0}), {}, {qRgb(255, 255, 255), qRgb(0, 0, 0xAA)}, false},
      {"8 bits, trailing palette", {5, 8, 1, 3, 1, 4, {}}, bytes({0, 1, 255, 0}), trailing,
       {qRgb(0, 0, 255), qRgb(1, 0, 254), qRgb(255, 127, 0)}, false},
      {"8 bits, palette missing: grey", {5, 8, 1, 3, 1, 4, {}}, bytes({0, 1, 255, 0}), {},
       {qRgb(0, 0, 0), qRgb(1, 1, 1), qRgb(255, 255, 255)}, false},
      {"8 bits, palette cut short: grey", {5, 8, 1, 3, 1, 4, {}}, bytes({0, 1, 255, 0}),
       trailing.left(700), {qRgb(0, 0, 0), qRgb(1, 1, 1), qRgb(255, 255, 255)}, false},
      {"24 bits in 3 planes", {5, 8, 3, 2, 1, 2, {}}, bytes({10, 20, 30, 40, 50, 60}), {},
       {qRgb(10, 30, 50), qRgb(20, 40, 60)}, false},
      {"32 bits in 4 planes", {5, 8, 4, 2, 1, 2, {}}, bytes({10, 20, 30, 40, 50, 60, 0, 200}), {},
       {qRgba(10, 30, 50, 0), qRgba(20, 40, 60, 200)}, true},
      {"32 bits, fourth plane unused", {5, 8, 4, 1, 1, 2, {}}, bytes({10, 0, 30, 0, 50, 0, 0, 0}), {},
       {qRgb(10, 30, 50)}, false},
  };
  // A blank header palette falls back to black and white, and version 3 ignores the header
  // palette. A trailing palette shorter than 769 bytes falls back to grey. Planes of 8 bits are
  // red, green and blue, plus alpha. An all-zero fourth plane yields an opaque RGB32 picture.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only one scan line is encoded, so each layout uses a height of 1.
    auto decoded = decode(asBytes(makePcx(c.layout, literal(c.line) + c.trailer)));
    ASSERT_TRUE(decoded) << decoded.error.toStdString();
    EXPECT_EQ(decoded->format(), c.alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // The width is checked before the loop, so an unexpected size cannot index past the expected
    // list.
    ASSERT_EQ(decoded->width(), static_cast<int>(c.expected.size()));
    for (int x = 0; x < decoded->width(); ++x) {
      SCOPED_TRACE(x);
      EXPECT_EQ(decoded->pixel(x, 0), c.expected[static_cast<std::size_t>(x)]);
    }
  }
}

TEST(PcxDecode, RunsContinueAcrossScanLinesAndSkipPadding) {
  // 3 x 3, 8-bit grey, 5 bytes a line (2 of padding): one run covers two lines
  // and a bit, then the rest is literal.
  const QByteArray body = bytes({0xC0 | 11, 7}) + literal(bytes({8, 9, 10, 0xEE}));
  auto decoded = decode(asBytes(makePcx({5, 8, 1, 3, 3, 5, {}}, body)));
  ASSERT_TRUE(decoded) << decoded.error.toStdString();
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(decoded->pixel(x, y), qRgb(7, 7, 7));
  EXPECT_EQ(decoded->pixel(0, 2), qRgb(7, 7, 7));
  EXPECT_EQ(decoded->pixel(1, 2), qRgb(8, 8, 8));
  EXPECT_EQ(decoded->pixel(2, 2), qRgb(9, 9, 9));
}

TEST(PcxDecode, ReadsTheSharedFiles) {
  struct Case {
    const char* file;
    int width;  // 0: must be refused
    int height;
  } cases[] = {
      {"odd_stride.pcx", 371, 150},           // 8-bit, odd line length, trailing palette
      {"pil184.pcx", 447, 144},               // 1-bit, window not at 0,0
      {"p_4_planes.pcx", 1, 1},               // 1 bit x 4 planes
      {"01r_00.pcx", 0, 0},                   // 8-bit, 88 wide, 12 bytes a line
      {"ossfuzz-4836216264589312.pcx", 0, 0}  // encoding 0x20
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QByteArray data = readBytes(shared(QString::fromLatin1(c.file)));
    ASSERT_FALSE(data.isEmpty());
    auto decoded = decode(asBytes(data));
    // Sniffing must agree with decoding: a file is recognised exactly when it decodes.
    EXPECT_EQ(sniff(asBytes(data)), c.width != 0);
    if (c.width == 0) {
      EXPECT_FALSE(decoded);
      EXPECT_FALSE(decoded.error.isEmpty());
      continue;
    }
    ASSERT_TRUE(decoded) << decoded.error.toStdString();
    EXPECT_EQ(decoded->size(), QSize(c.width, c.height));
    EXPECT_EQ(decoded->format(), QImage::Format_RGB32);
  }
}

TEST(PcxDecode, SharedFilesHaveTheirColours) {
  auto mono = decode(asBytes(readBytes(shared(QStringLiteral("pil184.pcx")))));
  ASSERT_TRUE(mono);
  int black = 0, white = 0;
  for (int y = 0; y < mono->height(); ++y)
    for (int x = 0; x < mono->width(); ++x) {
      const QRgb c = mono->pixel(x, y);
      // Counting both colours and checking they cover all 447 x 144 pixels confirms the 1-bit
      // picture maps only to black and white.
      black += c == qRgb(0, 0, 0);
      white += c == qRgb(255, 255, 255);
    }
  EXPECT_EQ(black + white, 447 * 144);
  EXPECT_GT(black, 0);
  EXPECT_GT(white, 0);

  auto planes = decode(asBytes(readBytes(shared(QStringLiteral("p_4_planes.pcx")))));
  ASSERT_TRUE(planes);
  EXPECT_EQ(planes->pixel(0, 0), qRgb(255, 0, 0));  // index 3 of the header palette

  const QByteArray odd = readBytes(shared(QStringLiteral("odd_stride.pcx")));
  auto paletted = decode(asBytes(odd));
  ASSERT_TRUE(paletted);
  // Every pixel takes a colour of the trailing palette.
  const qsizetype at = odd.size() - 768;
  std::vector<QRgb> palette;
  for (int i = 0; i < 256; ++i)
    palette.push_back(qRgb(static_cast<std::uint8_t>(odd[at + 3 * i]), static_cast<std::uint8_t>(odd[at + 3 * i + 1]),
                           static_cast<std::uint8_t>(odd[at + 3 * i + 2])));
  // Sampling every 7th row and 5th column keeps the test quick while still spanning the picture.
  for (int y = 0; y < paletted->height(); y += 7)
    for (int x = 0; x < paletted->width(); x += 5)
      ASSERT_NE(std::find(palette.begin(), palette.end(), paletted->pixel(x, y)), palette.end()) << x << "," << y;
}

TEST(PcxDecode, RefusesOrSafelyDecodesMalformedFiles) {
  struct Case {
    const char* file;
    const char* reason;  // nullptr: decoded safely
  } cases[] = {
      {"pcx_zero_size.pcx", "no pixels"},
      {"pcx_width_overflow.pcx", "65536 x 65536 pixels is larger than 150 megapixels"},
      {"pcx_bytes_per_line_too_small.pcx", "line length"},
      {"pcx_rle_truncated.pcx", "truncated"},
      {"pcx_run_marker_at_end.pcx", "truncated"},
      {"pcx_two_planes_of_8_bits.pcx", "layout"},
      {"pcx_version_9.pcx", "version"},
      {"pcx_palette_missing.pcx", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const QByteArray data = readBytes(malformed(QString::fromLatin1(c.file)));
    ASSERT_FALSE(data.isEmpty());
    auto decoded = decode(asBytes(data));
    // A null reason marks a file that must decode; with its palette missing, colours come from the
    // grey fallback, where index n shows as (n, n, n).
    if (!c.reason) {
      ASSERT_TRUE(decoded) << decoded.error.toStdString();
      EXPECT_EQ(decoded->size(), QSize(4, 2));
      EXPECT_EQ(decoded->pixel(3, 0), qRgb(255, 255, 255));
      EXPECT_EQ(decoded->pixel(1, 1), qRgb(32, 32, 32));
      continue;
    }
    EXPECT_FALSE(decoded);
    // Reasons are matched as case-insensitive substrings, so the rest of a message can be reworded
    // without breaking the test.
    EXPECT_TRUE(decoded.error.contains(QLatin1String(c.reason), Qt::CaseInsensitive))
        << decoded.error.toStdString();
  }
}

TEST(PcxHeader, SniffAcceptsOnlyPlausibleHeaders) {
  // 640 bytes a line for 640 pixels of 8 bits in 3 planes: a 24-bit picture.
  const QByteArray good = makePcx({5, 8, 3, 640, 480, 640, {}}, {});
  ASSERT_TRUE(sniff(asBytes(good)));
  auto h = readHeader(asBytes(good));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->width, 640);
  EXPECT_EQ(h->height, 480);
  EXPECT_EQ(h->bitsPerPixel, 8);
  EXPECT_EQ(h->planes, 3);
  EXPECT_EQ(h->bytesPerLine, 640);

  // Copies the good header with one byte changed, so each refused case differs in a single field.
  auto with = [&](int offset, int value) {
    QByteArray b = good;
    b[offset] = static_cast<char>(value);
    return b;
  };
  // Versions 0, 2, 3 and 4 are accepted besides 5.
  for (int version : {0, 2, 3, 4}) EXPECT_TRUE(sniff(asBytes(with(1, version)))) << version;
  struct Case {
    const char* what;
    QByteArray header;
  } refused[] = {
      {"short", good.left(127)},         {"manufacturer", with(0, 0x0B)}, {"version 1", with(1, 1)},
      {"version 6", with(1, 6)},         {"raw encoding", with(2, 0)},    {"3 bits", with(3, 3)},
      {"8 bits x 2 planes", with(65, 2)}, {"no planes", with(65, 0)},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(sniff(asBytes(c.header)));
    // readHeader must refuse the same headers as sniff, and give a message.
    EXPECT_FALSE(readHeader(asBytes(c.header)).error.isEmpty());
  }
}

TEST(PcxEncode, RoundTripsPictures) {
  // Alpha varies by column; the encoder drops it, so only the colour must survive.
  QImage alpha(33, 9, QImage::Format_ARGB32);
  for (int y = 0; y < alpha.height(); ++y)
    for (int x = 0; x < alpha.width(); ++x) alpha.setPixel(x, y, qRgba(x * 7, 255 - y * 20, 200, x * 7));
  // 250 colours: written with a palette, indexes that look like run markers.
  QImage few(25, 10, QImage::Format_RGB32);
  for (int y = 0; y < few.height(); ++y)
    for (int x = 0; x < few.width(); ++x) few.setPixel(x, y, qRgb(0xC0 + x, 0xFF, y));
  // Over 256 colours in the first line, then runs longer than 63 of bytes
  // that look like run markers.
  QImage runs(300, 3, QImage::Format_RGB32);
  // Rows 1 and 2 repeat one colour 300 times, with red and green bytes of 0xF0 and 0xC1, so the
  // encoder must split long runs and escape marker bytes.
  runs.fill(qRgb(0xF0, 0xC1, 3));
  // In row 0, x % 256 and x / 256 give 300 different colours, which forces RGB output.
  for (int x = 0; x < runs.width(); ++x) runs.setPixel(x, 0, qRgb(x % 256, x / 256, 9));
  struct Case {
    const char* what;
    QImage picture;
  } cases[] = {
      {"many colours, odd width", test::makePicture(37, 23)},
      {"one pixel", test::makePicture(1, 1)},
      {"alpha is dropped", alpha},
      {"250 colours", few},
      {"grey", test::makePicture(21, 11).convertToFormat(QImage::Format_Grayscale8)},
      {"long runs", runs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto encoded = encode(c.picture);
    ASSERT_TRUE(encoded) << encoded.error.toStdString();
    EXPECT_TRUE(sniff(asBytes(*encoded)));
    auto decoded = decode(asBytes(*encoded));
    ASSERT_TRUE(decoded) << decoded.error.toStdString();
    EXPECT_EQ(decoded->format(), QImage::Format_RGB32);
    // An empty string from pixelDifference means no pixel differs.
    EXPECT_EQ(pixelDifference(*decoded, c.picture, true).toStdString(), "");
  }
  // A null image has nothing to encode and must be refused.
  EXPECT_FALSE(encode(QImage()));
}

TEST(PcxEncode, WritesEvenLinesAndChoosesPaletteOrRgb) {
  auto rgb = encode(test::makePicture(37, 23));  // over 256 colours
  ASSERT_TRUE(rgb);
  auto h = readHeader(asBytes(*rgb));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->planes, 3);
  // 37 bytes are rounded up to an even 38 a line.
  EXPECT_EQ(h->bytesPerLine, 38);

  QImage two(5, 5, QImage::Format_RGB32);
  two.fill(Qt::red);
  two.setPixel(2, 2, qRgb(0, 0, 255));
  auto paletted = encode(two);
  ASSERT_TRUE(paletted);
  h = readHeader(asBytes(*paletted));
  ASSERT_TRUE(h);
  EXPECT_EQ(h->planes, 1);
  EXPECT_EQ(h->bitsPerPixel, 8);
  // With a palette, the byte 769 from the end is the 0x0C marker before the 768-byte trailing
  // palette.
  EXPECT_EQ(static_cast<std::uint8_t>((*paletted)[paletted->size() - 769]), 0x0C);
}

}  // namespace
}  // namespace lvx::image::pcx
