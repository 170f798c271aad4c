/*
 * Exercises WorkImage end to end against real files in a Sandbox: pictures are written in every
 * writable format and read back, either pixel for pixel or within a mean channel difference, and
 * failed writes must leave the folder as it was. Header queries, through paramsFromFile and sniff,
 * must report format, size and bits per pixel without decoding, and must report a format only when
 * the bytes and the extension agree. Decoding is checked for JPEG scaling, for first frames, for
 * the pixel format it produces and for keeping the old picture when it fails. Resampling is
 * checked for how a -1 side is derived. The helper pictures are built so each format's limits are
 * known beforehand: two colours for palettes, a grey ramp, a black and white pattern, and an alpha
 * ramp.
 */
#include "platform/image/work_image.h"

#include "support/image_compare.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QtEndian>
#include <gtest/gtest.h>

#include <optional>

namespace lvx::image {
namespace {

using test::makePicture;
using test::meanChannelDifference;
using test::firstDifferingPixel;
using test::Sandbox;

// An unopenable file gives an empty array, so a startsWith check on it fails instead of reading
// garbage.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A picture of two colours only, so that palette formats keep it exactly.
QImage twoColourPicture(int w, int h) {
  // Blue ground with one yellow rectangle; at 61 x 37 the rectangle starts at (15, 9) and is 30 x
  // 12, since the integer divisions truncate.
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(qRgb(20, 40, 200));
  QPainter p(&img);
  p.fillRect(QRect(w / 4, h / 4, w / 2, h / 3), QColor(250, 220, 10));
  return img;
}

// Each row is a ramp from 0 to 255 across the width, shifted by 7 per row and wrapped by the mask.
// For w = 64, pixel (63, 1) is 255 + 7 = 262, which wraps to 6. The width must be above 1 because
// of the division by w - 1.
QImage greyPicture(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int g = (x * 255 / (w - 1) + y * 7) & 0xFF;
      img.setPixel(x, y, qRgb(g, g, g));
    }
  return img;
}

// A pattern of cells 3 pixels wide and 2 tall that alternate black and white; (0, 0) is white and
// (3, 0) is black. Every pixel is pure black or white, so a 1-bit PBM can keep it exactly.
QImage blackAndWhitePicture(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.setPixel(x, y, ((x / 3 + y / 2) % 2) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  return img;
}

// Keeps makePicture's colours and ramps alpha from 0 in the first column to 255 in the last. At
// width 61, column 30 gets 30 * 255 / 60 = 127. Like greyPicture, it needs a width above 1.
QImage translucentPicture(int w, int h) {
  QImage img = makePicture(w, h).convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const QRgb c = img.pixel(x, y);
      img.setPixel(x, y, qRgba(qRed(c), qGreen(c), qBlue(c), (x * 255) / (w - 1)));
    }
  return img;
}

// --- writing and reading back -------------------------------------------------

enum class Expect { Exact, ExactWithAlpha, Close };

// One round-trip case: the file name's extension picks the writer, the format is what the header
// query and the decode must report, the picture maker builds the source, and the expectation says
// how close the read-back must be.
struct RoundTrip {
  const char* file;
  Format format;
  QImage (*picture)(int, int);
  Expect expect;
};

// Adapts makePicture to the plain function pointer that RoundTrip::picture holds.
QImage colourPicture(int w, int h) { return makePicture(w, h); }

TEST(WorkImageRoundTrip, EveryWritableFormatReadsBackWhatWasWritten) {
  // Upper-case extensions (BMP, TIFF, JPEG) must pick the same writer as lower-case ones, and .pxm
  // must count as PNM. JPEG is lossy, so its cases are only expected to be close.
  const RoundTrip cases[] = {
      {"pic.png", Format::Png, colourPicture, Expect::Exact},
      {"alpha.png", Format::Png, translucentPicture, Expect::ExactWithAlpha},
      {"pic.BMP", Format::Bmp, colourPicture, Expect::Exact},
      {"pic.tif", Format::Tiff, colourPicture, Expect::Exact},
      {"pic.TIFF", Format::Tiff, colourPicture, Expect::Exact},
      {"pic.ppm", Format::Pnm, colourPicture, Expect::Exact},
      {"pic.pxm", Format::Pnm, colourPicture, Expect::Exact},
      {"grey.pgm", Format::Pnm, greyPicture, Expect::Exact},
      {"bw.pbm", Format::Pnm, blackAndWhitePicture, Expect::Exact},
      {"two.gif", Format::Gif, twoColourPicture, Expect::Exact},
      {"pic.pcx", Format::Pcx, colourPicture, Expect::Exact},
      {"pic.tga", Format::Tga, colourPicture, Expect::Exact},
      {"pic.jpg", Format::Jpeg, colourPicture, Expect::Close},
      {"pic.JPEG", Format::Jpeg, colourPicture, Expect::Close},
  };
  Sandbox box;
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.file);
    // Odd sizes catch stride and padding mistakes.
    const QImage source = c.picture(61, 37);
    WorkImage out;
    out.setImage(source);
    // Set for every case; the JPEG cases rely on quality 95 to stay within the mean difference
    // allowed below.
    out.setJpegQuality(95);
    const QString path = box.file(QString::fromLatin1(c.file));
    const Status saved = out.saveToFile(path);
    ASSERT_TRUE(saved.ok) << saved.error.toStdString();

    WorkImage in;
    // A fresh WorkImage asked before any decode must already know format and size from the header
    // alone.
    const Params p = in.paramsFromFile(path);
    EXPECT_EQ(p.format, c.format);
    EXPECT_EQ(p.width, 61);
    EXPECT_EQ(p.height, 37);

    const Status loaded = in.loadFromFile(path);
    ASSERT_TRUE(loaded.ok) << loaded.error.toStdString();
    EXPECT_EQ(in.params().format, c.format);
    // Only the alpha case may come back with alpha; everything else, palette and grey formats
    // included, must decode to RGB32.
    EXPECT_EQ(in.image().format(),
              c.expect == Expect::ExactWithAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    switch (c.expect) {
      // An empty description from firstDifferingPixel means no pixel differs; only the alpha case
      // passes true as the last argument.
      case Expect::Exact: EXPECT_EQ(firstDifferingPixel(in.image(), source, false).toStdString(), ""); break;
      case Expect::ExactWithAlpha: EXPECT_EQ(firstDifferingPixel(in.image(), source, true).toStdString(), ""); break;
      case Expect::Close:
        EXPECT_EQ(in.image().size(), source.size());
        // On average the decoded channels may be off by less than 4 of 255.
        EXPECT_LT(meanChannelDifference(in.image(), source), 4.0);
        break;
    }
  }
}

TEST(WorkImageRoundTrip, BlackAndWhitePnmThresholdsAtMidGrey) {
  Sandbox box;
  WorkImage out;
  // A 64-wide ramp; in row 0, x = 31 gives 31 * 255 / 63 = 125 and x = 32 gives 129, so the
  // threshold falls between these two columns.
  out.setImage(greyPicture(64, 4));
  const QString path = box.file(QStringLiteral("ramp.pbm"));
  ASSERT_TRUE(out.saveToFile(path).ok);
  // P4 is the binary bitmap variant of PNM, which keeps one bit per pixel.
  EXPECT_TRUE(readAll(path).startsWith("P4"));

  WorkImage in;
  ASSERT_TRUE(in.loadFromFile(path).ok);
  for (int x = 0; x < 64; ++x) {
    SCOPED_TRACE(x);
    // Grey below 128 must come back black and 128 or more white; each source value is read back
    // from the writer's own picture, so the ramp formula is not repeated.
    const int grey = qRed(out.image().pixel(x, 0));
    EXPECT_EQ(in.image().pixel(x, 0), grey < 128 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  }
}

// The same colour picture is written as pixmap (P6), graymap (P5) or bitmap (P4) by extension
// alone, with .pxm treated like .ppm.
TEST(WorkImageRoundTrip, PnmVariantFollowsTheExtension) {
  Sandbox box;
  WorkImage w;
  w.setImage(makePicture(8, 8));
  const struct {
    const char* file;
    const char* magic;
  } cases[] = {{"a.ppm", "P6"}, {"a.pxm", "P6"}, {"a.pgm", "P5"}, {"a.pbm", "P4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString path = box.file(QString::fromLatin1(c.file));
    ASSERT_TRUE(w.saveToFile(path).ok);
    EXPECT_TRUE(readAll(path).startsWith(c.magic));
  }
}

// The compression tag (259) of the first directory; 5 is LZW.
std::optional<int> tiffCompression(const QByteArray& file) {
  // Fewer than 8 bytes cannot hold the byte-order mark and the offset of the first directory.
  if (file.size() < 8) return std::nullopt;
  // Any start other than "II" is read as big-endian, as "MM" files are.
  const bool little = file.startsWith("II");
  auto u16 = [&](qsizetype at) {
    const auto* p = reinterpret_cast<const uchar*>(file.constData() + at);
    return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
  };
  auto u32 = [&](qsizetype at) {
    const auto* p = reinterpret_cast<const uchar*>(file.constData() + at);
    return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
  };
  // The offset of the first directory sits in the 4 bytes after the byte-order mark and the magic
  // number.
  const qsizetype ifd = u32(4);
  // The directory starts with a 2-byte entry count, and that count must lie inside the file.
  if (ifd + 2 > file.size()) return std::nullopt;
  const int count = u16(ifd);
  // Entries are 12 bytes each and follow the count; the loop stops at the first entry that would
  // run past the end of the file.
  for (int i = 0; i < count && ifd + 2 + 12 * (i + 1) <= file.size(); ++i) {
    const qsizetype entry = ifd + 2 + 12 * i;
    // For a 2-byte value the number is stored at the start of the entry's 4-byte value field, 8
    // bytes in, in either byte order.
    if (u16(entry) == 259) return u16(entry + 8);
  }
  return std::nullopt;
}

// Both TIFF extensions must give LZW compression, which is value 5.
TEST(WorkImageRoundTrip, TiffIsWrittenWithLzw) {
  Sandbox box;
  WorkImage w;
  w.setImage(makePicture(40, 30));
  for (const char* name : {"a.tif", "b.tiff"}) {
    SCOPED_TRACE(name);
    const QString path = box.file(QString::fromLatin1(name));
    ASSERT_TRUE(w.saveToFile(path).ok);
    EXPECT_EQ(tiffCompression(readAll(path)), std::optional<int>(5));
  }
  const QString byFormat = box.file(QStringLiteral("c.bin"));
  // An explicit format overrides a name with no known extension.
  ASSERT_TRUE(w.saveToFile(byFormat, Format::Tiff).ok);
  EXPECT_EQ(tiffCompression(readAll(byFormat)), std::optional<int>(5));
}

TEST(WorkImageRoundTrip, GifKeepsAtMost256ColoursAndTheSize) {
  Sandbox box;
  WorkImage w;
  // The writer has to reduce the colours, so only a mean difference below 12 is required.
  w.setImage(makePicture(90, 50));  // a gradient: far more than 256 colours
  const QString path = box.file(QStringLiteral("many.gif"));
  ASSERT_TRUE(w.saveToFile(path).ok);
  WorkImage in;
  ASSERT_TRUE(in.loadFromFile(path).ok);
  EXPECT_EQ(in.image().size(), QSize(90, 50));
  EXPECT_LT(meanChannelDifference(in.image(), w.image()), 12.0);
}

TEST(WorkImageRoundTrip, GifWithTransparencyKeepsItsColoursAndItsTransparentParts) {
  Sandbox box;
  // A logo on a transparent ground, reduced as a thumbnail is (soft edges).
  QImage pic(200, 100, QImage::Format_ARGB32);
  // A transparent ground with an 80 x 20 bar at (60, 40): the left half is blue, the right half
  // yellow.
  pic.fill(Qt::transparent);
  for (int y = 40; y < 60; ++y)
    for (int x = 60; x < 140; ++x) pic.setPixel(x, y, x < 100 ? qRgb(0, 0, 255) : qRgb(250, 200, 0));
  WorkImage w;
  w.setImage(pic);
  // Halving to 100 x 50 puts the bar at about x 30 to 70 and y 20 to 30, with blended, partly
  // transparent edges.
  ASSERT_TRUE(w.resample(100, 50).ok);
  const QString path = box.file(QStringLiteral("logo.gif"));
  ASSERT_TRUE(w.saveToFile(path).ok);
  WorkImage in;
  ASSERT_TRUE(in.loadFromFile(path).ok);
  // (3, 3) lies far from the bar and must stay fully transparent.
  EXPECT_EQ(qAlpha(in.image().pixel(3, 3)), 0);
  // (40, 25) maps back to (80, 50) in the blue half and (60, 25) to (120, 50) in the yellow half;
  // both lie well inside the bar, away from the soft edges.
  for (const auto& [at, colour] : {std::pair{QPoint(40, 25), qRgb(0, 0, 255)}, std::pair{QPoint(60, 25), qRgb(250, 200, 0)}}) {
    const QRgb got = in.image().pixel(at);
    EXPECT_EQ(qAlpha(got), 255);
    // The three channel differences together may add up to at most 24.
    EXPECT_LE(std::abs(qRed(got) - qRed(colour)) + std::abs(qGreen(got) - qGreen(colour)) + std::abs(qBlue(got) - qBlue(colour)), 24)
        << std::hex << got;
  }
}

TEST(WorkImageWriting, NamesWithoutAWriterWriteNothing) {
  Sandbox box;
  WorkImage w;
  w.setImage(makePicture(8, 8));
  // .jpe is refused although .jpg and .jpeg are written; icons, cursors, metafiles, unknown
  // extensions and names without any extension have no writer either.
  for (const char* name : {"a.ico", "a.cur", "a.wmf", "a.jpe", "a.xyz", "noextension"}) {
    SCOPED_TRACE(name);
    const QString path = box.file(QString::fromLatin1(name));
    const Status s = w.saveToFile(path);
    EXPECT_FALSE(s.ok);
    EXPECT_FALSE(s.error.isEmpty());
    // A refused write must not leave even an empty file behind.
    EXPECT_FALSE(QFile::exists(path));
  }
  WorkImage empty;
  // With no picture set there is nothing to save, so the save must fail.
  EXPECT_FALSE(empty.saveToFile(box.file(QStringLiteral("e.png"))).ok);
}

TEST(WorkImageWriting, ReplacesAFileInOneStepAndLeavesNoTemporaryFiles) {
  // Each variant gets a fresh Sandbox, so the directory listing below sees only that variant's
  // files.
  for (const bool durable : {true, false}) {
    SCOPED_TRACE(durable ? "durable" : "not durable");
    Sandbox box;
    const QString path = box.write(QStringLiteral("pic.png"), QByteArray("old content"));
    // Owner read and write plus group read; the replaced file must end up with exactly these bits.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    WorkImage w;
    w.setDurableWrites(durable);
    w.setImage(makePicture(20, 10));
    ASSERT_TRUE(w.saveToFile(path).ok);

    WorkImage in;
    ASSERT_TRUE(in.loadFromFile(path).ok);
    EXPECT_EQ(firstDifferingPixel(in.image(), w.image()).toStdString(), "");
    // The mask ignores bits outside owner, group and other read and write, so only those nine bits
    // are compared.
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                          QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // Hidden and system entries are listed too, so a temporary file named with a leading dot would
    // still be caught.
    const QStringList entries =
        QDir(box.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    EXPECT_EQ(entries, QStringList{QStringLiteral("pic.png")});
  }
}

// Durable writes are on at first, and setDefaultParams leaves the setting as it was: after it is
// turned off, it stays off.
TEST(WorkImageWriting, DurableWritesAreTheDefault) {
  WorkImage w;
  EXPECT_TRUE(w.durableWrites());
  w.setDurableWrites(false);
  w.setDefaultParams();
  EXPECT_FALSE(w.durableWrites());
}

// The save must not create the missing folder on its way to failing.
TEST(WorkImageWriting, AFolderThatDoesNotExistFailsAndCreatesNothing) {
  Sandbox box;
  WorkImage w;
  w.setImage(makePicture(8, 8));
  const Status s = w.saveToFile(box.file(QStringLiteral("missing/pic.png")));
  EXPECT_FALSE(s.ok);
  EXPECT_FALSE(s.error.isEmpty());
  EXPECT_FALSE(QDir(box.file(QStringLiteral("missing"))).exists());
}

// --- header queries -------------------------------------------------------------

std::span<const std::uint8_t> bytesOf(const QByteArray& b) {
  // Views the array's bytes without copying; the span is valid only while the array lives and is
  // not changed.
  return {reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::size_t>(b.size())};
}

// 64 zero bytes with "BM" and the info-header size, little-endian, at offset 14 right after the
// 14-byte file header; that size is the only field varied between the cases.
QByteArray bmpHeader(int infoSize) {
  QByteArray b(64, '\0');
  b[0] = 'B';
  b[1] = 'M';
  qToLittleEndian<quint32>(quint32(infoSize), b.data() + 14);
  return b;
}

TEST(ImageFormatSniff, SignaturesAreCheckedExactly) {
  // An 18-byte TGA header with image type 2, a 4 x 4 size in the low bytes of width and height,
  // and 24-bit pixels. TGA has no signature, so only the extension passed to sniff can make these
  // bytes count as TGA.
  QByteArray trueColourTga(18, '\0');
  trueColourTga[2] = 2;     // true colour
  trueColourTga[5] = 1;     // a colour-map length (ignored without a map)
  trueColourTga[12] = 4;    // 4 x 4
  trueColourTga[14] = 4;
  trueColourTga[16] = 24;
  const struct {
    const char* name;
    QByteArray head;
    Format extension;
    Format expected;
  } cases[] = {
      {"icon", QByteArray::fromHex("000001000100"), Format::Ico, Format::Ico},
      {"cursor", QByteArray::fromHex("000002000100"), Format::Cur, Format::Cur},
      {"icon without images", QByteArray::fromHex("000001000000"), Format::Ico, Format::Unknown},
      {"icon of type 3", QByteArray::fromHex("000003000100"), Format::Ico, Format::Unknown},
      {"icon directory too short", QByteArray::fromHex("00000100"), Format::Ico, Format::Unknown},
      {"tiff, Intel order", QByteArray::fromHex("49492a0008000000"), Format::Tiff, Format::Tiff},
      {"tiff, Motorola order", QByteArray::fromHex("4d4d002a00000008"), Format::Tiff, Format::Tiff},
      {"tiff, mixed order", QByteArray::fromHex("49492a0000000008").replace(0, 2, "MM"), Format::Tiff, Format::Unknown},
      {"bmp, Windows header", bmpHeader(40), Format::Bmp, Format::Bmp},
      {"bmp, OS/2 core header", bmpHeader(12), Format::Bmp, Format::Bmp},
      {"bmp, version 5 header", bmpHeader(124), Format::Bmp, Format::Bmp},
      {"bmp, unknown header size", bmpHeader(66), Format::Bmp, Format::Unknown},
      {"gif87a", QByteArray("GIF87a\x01\x00\x01\x00"), Format::Gif, Format::Gif},
      {"gif88a", QByteArray("GIF88a\x01\x00\x01\x00"), Format::Gif, Format::Unknown},
      {"pnm", QByteArray("P6\n3 2\n255\n"), Format::Pnm, Format::Pnm},
      {"pnm 7", QByteArray("P7\n3 2\n255\n"), Format::Pnm, Format::Unknown},
      {"tga with a tga name", trueColourTga, Format::Tga, Format::Tga},
      {"tga with another name", trueColourTga, Format::Cur, Format::Cur},
      {"nothing", QByteArray(), Format::Png, Format::Unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The extension passed picks which signature is checked; with a Cur extension the same TGA
    // bytes pass the cursor directory check instead. Wrong versions (GIF88a, P7), a mixed
    // byte-order TIFF, an unknown BMP header size and empty input all give Unknown.
    EXPECT_EQ(sniff(bytesOf(c.head), c.extension), c.expected);
  }
}


TEST(WorkImageParams, FormatCountsOnlyWhenContentAndExtensionAgree) {
  Sandbox box;
  const QImage pic = makePicture(33, 21);
  const QByteArray png = test::encodeWithQt(pic, "png");
  const QByteArray bmp = test::encodeWithQt(pic, "bmp");
  const QByteArray ico = test::encodeWithQt(makePicture(32, 32), "ico");
  const struct {
    const char* file;
    QByteArray bytes;
    Format format;
    int width, height;
  } cases[] = {
      {"a.png", png, Format::Png, 33, 21},
      {"a.PNG", png, Format::Png, 33, 21},
      {"png-named.jpg", png, Format::Unknown, 0, 0},
      {"png-named.bmp", png, Format::Unknown, 0, 0},
      {"png-named.gif", png, Format::Unknown, 0, 0},
      {"png-named.tga", png, Format::Unknown, 0, 0},
      {"png-named.xyz", png, Format::Unknown, 0, 0},
      {"a.bmp", bmp, Format::Bmp, 33, 21},
      {"a.dib", bmp, Format::Bmp, 33, 21},
      {"a.rle", bmp, Format::Bmp, 33, 21},
      {"a.ico", ico, Format::Ico, 32, 32},
      {"ico-named.cur", ico, Format::Unknown, 0, 0},
      {"empty.png", QByteArray(), Format::Unknown, 0, 0},
      {"text.bmp", QByteArray("BM but not really a bitmap"), Format::Unknown, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Each case writes the bytes under its own name, and a fresh WorkImage queries them.
    const QString path = box.write(QString::fromLatin1(c.file), c.bytes);
    WorkImage w;
    const Params p = w.paramsFromFile(path);
    EXPECT_EQ(p.format, c.format);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    // The query also stores its result, so params() afterwards agrees with what was returned.
    EXPECT_EQ(w.params().format, p.format);
  }
  WorkImage w;
  // A missing file gives Unknown rather than an error.
  EXPECT_EQ(w.paramsFromFile(box.file(QStringLiteral("missing.png"))).format, Format::Unknown);
}

TEST(WorkImageParams, ReportsHeaderSizesOfEveryReadableFormat) {
  Sandbox box;
  const QImage pic = makePicture(45, 23);
  WorkImage writer;
  writer.setImage(pic);
  // The files are written through WorkImage itself, so each writer is also checked against its own
  // reader.
  for (const char* name : {"a.gif", "a.tif", "a.pgm", "a.pbm", "a.ppm", "a.pcx", "a.tga", "a.jpg"})
    ASSERT_TRUE(writer.saveToFile(box.file(QString::fromLatin1(name))).ok) << name;
  const struct {
    const char* file;
    Format format;
    int width, height;
  } cases[] = {
      {"a.gif", Format::Gif, 45, 23},   {"a.tif", Format::Tiff, 45, 23}, {"a.pgm", Format::Pnm, 45, 23},
      {"a.pbm", Format::Pnm, 45, 23},   {"a.ppm", Format::Pnm, 45, 23},  {"a.pcx", Format::Pcx, 45, 23},
      {"a.tga", Format::Tga, 45, 23},   {"a.jpg", Format::Jpeg, 45, 23},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WorkImage w;
    const Params p = w.paramsFromFile(box.file(QString::fromLatin1(c.file)));
    EXPECT_EQ(p.format, c.format);
    EXPECT_EQ(p.width, c.width);
    EXPECT_EQ(p.height, c.height);
    // A header query decodes nothing.
    EXPECT_TRUE(w.isEmpty());
  }
}

// Multi-image icon and cursor files report their first image, both from the header and from the
// decode.
TEST(WorkImageParams, IconsAndCursorsReportTheirFirstImage) {
  Sandbox box;
  const QString ico = box.write(QStringLiteral("a.ico"), test::encodeWithQt(makePicture(48, 48), "ico"));
  const QString cur = test::testdataDir() + QStringLiteral("cur/deerstalker.cur");
  const QString thin = test::testdataDir() + QStringLiteral("cur/mask_1.cur");
  WorkImage w;
  Params p = w.paramsFromFile(ico);
  EXPECT_EQ(p.format, Format::Ico);
  EXPECT_EQ(QSize(p.width, p.height), QSize(48, 48));
  p = w.paramsFromFile(cur);
  EXPECT_EQ(p.format, Format::Cur);
  EXPECT_EQ(QSize(p.width, p.height), QSize(32, 32));
  p = w.paramsFromFile(thin);
  // A 1 x 4 cursor checks that a very narrow first image is reported as it is.
  EXPECT_EQ(QSize(p.width, p.height), QSize(1, 4));

  ASSERT_TRUE(w.loadFromFile(ico).ok);
  EXPECT_EQ(w.image().size(), QSize(48, 48));
  ASSERT_TRUE(w.loadFromFile(cur).ok);
  EXPECT_EQ(w.image().size(), QSize(32, 32));
  // Decoding keeps the cursor format instead of treating the file as an icon.
  EXPECT_EQ(w.params().format, Format::Cur);
}

TEST(WorkImageParams, HeaderQueryAndDecodeReportTheSourcesBitsPerPixel) {
  Sandbox box;
  WorkImage writer;
  writer.setImage(makePicture(45, 23));
  // Bits per pixel describe the source file, not the decoded picture, which is always 32-bit. The
  // same colour picture is saved as 8-bit grey in PGM and as 1-bit in PBM.
  for (const char* name : {"rgb.png", "rgb.tif", "rgb.bmp", "rgb.ppm", "grey.pgm", "bw.pbm", "rgb.pcx", "rgb.tga", "rgb.jpg"})
    ASSERT_TRUE(writer.saveToFile(box.file(QString::fromLatin1(name))).ok) << name;
  writer.setImage(translucentPicture(45, 23));
  for (const char* name : {"alpha.png", "alpha.tga"})
    ASSERT_TRUE(writer.saveToFile(box.file(QString::fromLatin1(name))).ok) << name;
  writer.setImage(twoColourPicture(45, 23));
  // The two-colour picture must come out of the PCX writer as an 8-bit palette file.
  ASSERT_TRUE(writer.saveToFile(box.file(QStringLiteral("two.pcx"))).ok);
  QImage deep(20, 10, QImage::Format_RGBA64);
  deep.fill(QColor(10, 20, 30, 128));
  box.write(QStringLiteral("deep.png"), test::encodeWithQt(deep, "png"));

  const QString bmp = test::testdataDir() + QStringLiteral("bmp/g/");
  const QString jpegs = test::fixturesDir() + QStringLiteral("jpeg/");
  const struct {
    QString path;
    int bits;
  } cases[] = {
      {box.file(QStringLiteral("rgb.png")), 24},     {box.file(QStringLiteral("alpha.png")), 32},
      {box.file(QStringLiteral("deep.png")), 64},    {box.file(QStringLiteral("rgb.tif")), 24},
      {box.file(QStringLiteral("rgb.bmp")), 24},     {box.file(QStringLiteral("rgb.ppm")), 24},
      {box.file(QStringLiteral("grey.pgm")), 8},     {box.file(QStringLiteral("bw.pbm")), 1},
      {box.file(QStringLiteral("rgb.pcx")), 24},     {box.file(QStringLiteral("two.pcx")), 8},
      {box.file(QStringLiteral("rgb.tga")), 24},     {box.file(QStringLiteral("alpha.tga")), 32},
      {box.file(QStringLiteral("rgb.jpg")), 24},     {jpegs + QStringLiteral("grey_67x45.jpg"), 8},
      {jpegs + QStringLiteral("cmyk_adobe_32x24.jpg"), 24},
      {bmp + QStringLiteral("pal1.bmp"), 1},         {bmp + QStringLiteral("pal4.bmp"), 4},
      {bmp + QStringLiteral("pal8.bmp"), 8},         {bmp + QStringLiteral("rgb16-565.bmp"), 16},
      {bmp + QStringLiteral("rgb32.bmp"), 32},       {test::testdataDir() + QStringLiteral("cur/deerstalker.cur"), 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    WorkImage w;
    // The header query and the decode must agree on the depth, including 64 for a
    // 16-bit-per-channel PNG and 24 for a CMYK JPEG.
    EXPECT_EQ(w.paramsFromFile(c.path).bitsPerPixel, c.bits);
    WorkImage d;
    ASSERT_TRUE(d.loadFromFile(c.path).ok);
    EXPECT_EQ(d.params().bitsPerPixel, c.bits);
    // Resampling keeps what the source was.
    ASSERT_TRUE(d.resample(10, -1).ok);
    EXPECT_EQ(d.params().bitsPerPixel, c.bits);
  }
  // A metafile is drawn in true colour; a file that is no picture reports 0.
  WorkImage w;
  // A metafile has no pixel depth of its own; it is reported as drawn in true colour.
  EXPECT_EQ(w.paramsFromFile(test::testdataDir() + QStringLiteral("metafile/drawing.wmf")).bitsPerPixel, 24);
  EXPECT_EQ(w.paramsFromFile(box.write(QStringLiteral("junk.png"), "not a picture")).bitsPerPixel, 0);
}

// --- JPEG scale -----------------------------------------------------------------

TEST(WorkImageJpeg, ScaleAppliesToTheQueryAndTheDecode) {
  Sandbox box;
  // 1600 x 1200 divides evenly by 2, 4 and 8, so the fixed scales give exact sizes.
  const QString path = box.write(QStringLiteral("big.jpg"), test::encodeWithQt(makePicture(1600, 1200), "jpg", 90));
  // The odd size checks rounding: a quarter of 1601 x 1203 is 400.25 x 300.75, which rounds up to
  // 401 x 301. The upper-case .JPG name must still count as JPEG.
  const QString odd = box.write(QStringLiteral("odd.JPG"), test::encodeWithQt(makePicture(1601, 1203), "jpg", 90));
  const struct {
    const char* name;
    const QString* file;
    JpegScale scale;
    QSize requested;
    QSize expected;
  } cases[] = {
      {"full", &path, JpegScale::Full, {}, {1600, 1200}},
      {"half", &path, JpegScale::Half, {}, {800, 600}},
      {"quarter", &path, JpegScale::Quarter, {}, {400, 300}},
      {"eighth", &path, JpegScale::Eighth, {}, {200, 150}},
      {"quarter rounds up", &odd, JpegScale::Quarter, {}, {401, 301}},
      {"auto, small thumbnail", &path, JpegScale::Auto, {100, 75}, {200, 150}},
      {"auto, covers 300 wide", &path, JpegScale::Auto, {300, 200}, {400, 300}},
      {"auto, larger than half", &path, JpegScale::Auto, {1000, 700}, {1600, 1200}},
  };
  // Auto picks the smallest scale that still covers the requested size: an eighth (200 x 150)
  // covers 100 x 75; 300 x 200 needs a quarter (400 x 300); 1000 x 700 is larger than half (800 x
  // 600), so the decode stays at full size.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WorkImage w;
    w.setJpegScale(c.scale);
    w.setRequestedSize(c.requested.width(), c.requested.height());
    const Params p = w.paramsFromFile(*c.file);
    EXPECT_EQ(p.format, Format::Jpeg);
    EXPECT_EQ(QSize(p.width, p.height), c.expected);
    const Status s = w.loadFromFile(*c.file);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    EXPECT_EQ(w.image().size(), c.expected);
    // lastDecodeSize must record the scaled size the decode produced.
    EXPECT_EQ(w.lastDecodeSize(), c.expected);
    EXPECT_EQ(w.image().format(), QImage::Format_RGB32);
  }
}

TEST(WorkImageJpeg, QueryReadsOnWhenTheFrameHeaderLiesBeyondLargeMetadata) {
  QByteArray jpg = test::encodeWithQt(makePicture(300, 200), "jpg", 80);
  // Three 60 KB application segments between the start marker and the frame.
  QByteArray filler;
  // Each segment's 16-bit length counts its own two length bytes, so 60000 leaves 59998 filler
  // bytes. Three segments push the frame header about 180 KB into the file.
  for (int i = 0; i < 3; ++i) {
    const int length = 60000;
    filler += char(0xFF);
    filler += char(0xEF);  // APP15
    // JPEG segment lengths are stored big-endian, high byte first.
    filler += char(length >> 8);
    filler += char(length & 0xFF);
    filler += QByteArray(length - 2, 'x');
  }
  // Inserted right after the 2-byte start-of-image marker, so the filler comes before every
  // original segment.
  jpg.insert(2, filler);
  Sandbox box;
  const QString path = box.write(QStringLiteral("meta.jpg"), jpg);
  WorkImage w;
  const Params p = w.paramsFromFile(path);
  EXPECT_EQ(p.format, Format::Jpeg);
  EXPECT_EQ(QSize(p.width, p.height), QSize(300, 200));
}

// --- decoding -------------------------------------------------------------------

TEST(WorkImageLoading, AFailedDecodeKeepsThePreviousPictureAndSaysWhy) {
  Sandbox box;
  const QString good = box.write(QStringLiteral("good.png"), test::encodeWithQt(makePicture(30, 20), "png"));
  QByteArray broken = test::encodeWithQt(makePicture(30, 20), "png");
  // 40 bytes keep the PNG signature and header chunk but cut off all the picture data.
  broken.truncate(40);
  // An unknown extension, no extension, truncated data, a mismatched name and a missing file must
  // each fail.
  const QString cases[] = {
      box.write(QStringLiteral("unknown.xyz"), test::encodeWithQt(makePicture(5, 5), "png")),
      box.write(QStringLiteral("noextension"), test::encodeWithQt(makePicture(5, 5), "png")),
      box.write(QStringLiteral("broken.png"), broken),
      box.write(QStringLiteral("png-named.bmp"), test::encodeWithQt(makePicture(5, 5), "png")),
      box.file(QStringLiteral("missing.png")),
  };
  WorkImage w;
  ASSERT_TRUE(w.loadFromFile(good).ok);
  const QImage before = w.image();
  for (const QString& path : cases) {
    SCOPED_TRACE(path.toStdString());
    const Status s = w.loadFromFile(path);
    EXPECT_FALSE(s.ok);
    EXPECT_FALSE(s.error.isEmpty());
    EXPECT_EQ(firstDifferingPixel(w.image(), before).toStdString(), "");
    // The earlier params are kept too, not just the pixels.
    EXPECT_EQ(w.params().width, 30);
  }
}

TEST(WorkImageLoading, DecodesByFormatWhateverTheName) {
  Sandbox box;
  const QImage pic = makePicture(12, 9);
  const QString path = box.write(QStringLiteral("picture.data"), test::encodeWithQt(pic, "bmp"));
  WorkImage w;
  // Without a format the .data name is refused; an explicit format decodes it, but only when that
  // format matches the content.
  EXPECT_FALSE(w.loadFromFile(path).ok);
  ASSERT_TRUE(w.loadFromFile(path, Format::Bmp).ok);
  EXPECT_EQ(firstDifferingPixel(w.image(), pic).toStdString(), "");
  EXPECT_EQ(w.params().format, Format::Bmp);
  EXPECT_FALSE(w.loadFromFile(path, Format::Png).ok);
}

TEST(WorkImageLoading, AnimatedGifGivesItsFirstFrame) {
  WorkImage w;
  const Status s = w.loadFromFile(test::fixturesDir() + QStringLiteral("work_image/gif_two_frames_red_then_blue.gif"));
  ASSERT_TRUE(s.ok) << s.error.toStdString();
  EXPECT_EQ(w.image().size(), QSize(8, 6));
  // The centre pixel is red, which is only the case for the first of the two frames.
  EXPECT_EQ(w.image().pixel(4, 3), qRgb(255, 0, 0));
}

TEST(WorkImageLoading, PaletteGreyAndDeepPicturesBecomeRgb32OrArgb32) {
  Sandbox box;
  QImage grey16(20, 10, QImage::Format_Grayscale16);
  grey16.fill(QColor(128, 128, 128));
  QImage deep(20, 10, QImage::Format_RGBA64);
  deep.fill(QColor(10, 20, 30, 128));
  QImage opaqueDeep(20, 10, QImage::Format_RGBX64);
  opaqueDeep.fill(QColor(10, 20, 30));
  QImage palette = makePicture(20, 10).convertToFormat(QImage::Format_Indexed8);
  QImage paletteAlpha = translucentPicture(20, 10).convertToFormat(QImage::Format_Indexed8);
  const struct {
    const char* file;
    QImage picture;
    QImage::Format expected;
  } cases[] = {
      {"grey16.png", grey16, QImage::Format_RGB32},
      {"deep.png", deep, QImage::Format_ARGB32},
      {"opaque-deep.png", opaqueDeep, QImage::Format_RGB32},
      {"palette.png", palette, QImage::Format_RGB32},
      {"palette-alpha.png", paletteAlpha, QImage::Format_ARGB32},
      {"palette.bmp", palette, QImage::Format_RGB32},
      {"grey.pgm", grey16, QImage::Format_RGB32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const QString name = QString::fromLatin1(c.file);
    // The encoder is chosen by the case's extension, so grey.pgm goes through Qt's PGM writer.
    const QByteArray bytes = test::encodeWithQt(c.picture, name.endsWith(QLatin1String(".png"))   ? "png"
                                                           : name.endsWith(QLatin1String(".bmp")) ? "bmp"
                                                                                                  : "pgm");
    // Guards against an encoder that produced nothing, which would otherwise show up as a
    // confusing decode failure.
    ASSERT_FALSE(bytes.isEmpty());
    WorkImage w;
    const Status s = w.loadFromFile(box.write(name, bytes));
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    EXPECT_EQ(w.image().format(), c.expected);
    EXPECT_EQ(w.image().size(), QSize(20, 10));
  }
}

TEST(WorkImageLoading, PicturesAboveQtsOwnAllocationLimitStillDecode) {
  // 5800 x 5800 x 4 bytes is just above the 128 MB Qt allows by default.
  QImage big(5800, 5800, QImage::Format_RGB32);
  // A single flat colour keeps the PNG small even though it decodes to about 134.6 million bytes,
  // above the 134,217,728 that 128 MB comes to.
  big.fill(qRgb(30, 60, 90));
  Sandbox box;
  const QString path = box.write(QStringLiteral("panorama.png"), test::encodeWithQt(big, "png"));
  WorkImage w;
  const Status s = w.loadFromFile(path);
  ASSERT_TRUE(s.ok) << s.error.toStdString();
  EXPECT_EQ(w.image().size(), QSize(5800, 5800));
}

// --- resampling -----------------------------------------------------------------

TEST(WorkImageResample, AMinusOneSideFollowsTheOtherTruncated) {
  const struct {
    QSize source;
    int width, height;
    QSize expected;
  } cases[] = {
      {{1600, 1200}, 100, -1, {100, 75}},
      {{400, 300}, 100, -1, {100, 75}},
      {{333, 100}, 100, -1, {100, 30}},   // 30.03 truncated
      {{299, 200}, 100, -1, {100, 66}},   // 66.9 truncated, not rounded
      {{1000, 3}, 100, -1, {100, 1}},     // 0.3 becomes at least 1
      {{80, 60}, 100, -1, {100, 75}},     // enlarging follows the same rule
      {{200, 100}, -1, 50, {100, 50}},
      {{3, 1000}, -1, 10, {1, 10}},
      {{64, 48}, 32, 32, {32, 32}},
  };
  // Each case also checks that params() follows the resample; the comments in the table show
  // truncation, the minimum of 1 and enlarging.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source.width() << "x" << c.source.height() << " -> " << c.width << ","
                                    << c.height);
    WorkImage w;
    w.setImage(makePicture(c.source.width(), c.source.height()));
    const Status s = w.resample(c.width, c.height);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    EXPECT_EQ(w.image().size(), c.expected);
    EXPECT_EQ(QSize(w.params().width, w.params().height), c.expected);
  }
}

TEST(WorkImageResample, RefusesMissingOrEmptySizes) {
  WorkImage w;
  // With no picture there is nothing to resample, so the call must fail.
  EXPECT_FALSE(w.resample(100, -1).ok);  // no picture
  w.setImage(makePicture(10, 10));
  EXPECT_FALSE(w.resample(-1, -1).ok);
  EXPECT_FALSE(w.resample(0, 10).ok);
  // Refused sizes leave the picture untouched at its original 10 x 10.
  EXPECT_EQ(w.image().size(), QSize(10, 10));
}

}  // namespace
}  // namespace lvx::image
