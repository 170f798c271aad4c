// The picture names every part of the program looks for, from the format
// table, and WebP read through Qt's plugin behind our own header.

#include "platform/image/codec.h"
#include "platform/image/format.h"
#include "platform/image/webp.h"
#include "platform/image/work_image.h"

#include "support/codec_checks.h"
#include "support/qstring_printer.h"
#include "support/sandbox.h"

#include <QHash>
#include <QtEndian>
#include <gtest/gtest.h>

namespace lvx::image {
namespace {

using test::makePicture;
using test::Sandbox;

// Checks the list from pictureExtensions three ways: each common name is present, each rare name
// is absent, and no name appears twice.
TEST(PictureNames, OneListOfEveryReadFormatWithoutTheRareNames) {
  const QStringList listed = pictureExtensions();
  for (const char* e : {".jpg", ".jpeg", ".jpe", ".png", ".gif", ".tif", ".tiff", ".bmp", ".wmf", ".emf", ".ppm",
                        ".pgm", ".pbm", ".tga", ".ico", ".cur", ".pcx", ".webp"})
    EXPECT_TRUE(listed.contains(QLatin1String(e))) << e;
  // Decoded when opened by name, but most files so named are something else.
  for (const char* e : {".dib", ".rle", ".targa", ".vda", ".icb", ".vst", ".win", ".pxm"})
    EXPECT_FALSE(listed.contains(QLatin1String(e))) << e;
  // removeDuplicates works on a copy and returns how many entries it dropped, so zero means every
  // name is listed once.
  EXPECT_EQ(QStringList(listed).removeDuplicates(), 0);
  // Every listed name has a decoder chosen by that name.
  for (const QString& e : listed) EXPECT_NE(formatForExtension(e), Format::Unknown) << e.toStdString();
}

// Only the final ending decides, in any mix of letters: a name with no dot, a trailing dot, a
// double ending whose last part is not a picture, and a rare name the list leaves out all give
// false.
TEST(PictureNames, NamesAreRecognisedByTheirEndingIgnoringCase) {
  const struct {
    const char* name;
    bool picture;
  } cases[] = {
      {"a.jpg", true},   {"B.TIFF", true},  {"c.Webp", true}, {"d.jpe", true},   {"e.tar.gz", false},
      {"jpg", false},    {"f.jpg.txt", false}, {"g.", false}, {"h.ppm", true},  {"i.stencil.vst", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isPictureName(QString::fromLatin1(c.name)), c.picture) << c.name;
}

TEST(PictureNames, AMaskKeepsItsOwnPatternsFirstAndGainsTheOthersOnce) {
  // The user's patterns mix letters, so the mask must compare them without regard to case when
  // deciding which listed names it already holds.
  const QString mask = pictureMask(u"*.jpg;*.JPEG;*.bmp");
  const QStringList patterns = mask.split(QLatin1Char(';'));
  ASSERT_GE(patterns.size(), 3);
  EXPECT_EQ(patterns.mid(0, 3), QStringList({"*.jpg", "*.JPEG", "*.bmp"}));
  EXPECT_EQ(patterns.count(QStringLiteral("*.jpeg")), 0);  // named already, in other letters
  for (const QString& e : pictureExtensions()) {
    // The user's *.JPEG stands for .jpeg, so one is added for that name; every listed name must
    // then occur exactly once, whether the user gave it or it was appended.
    const qsizetype n = patterns.count(QLatin1Char('*') + e) + (e == QLatin1String(".jpeg") ? 1 : 0);
    EXPECT_EQ(n, 1) << e.toStdString();
  }
  // With each name present once, the count equals the list size: the three user patterns plus the
  // listed names they did not already cover.
  EXPECT_EQ(patterns.size(), pictureExtensions().size());
  // An empty mask gives the listed names in list order, each prefixed by '*' and joined by ';'.
  EXPECT_EQ(pictureMask(u""), QStringLiteral("*") + pictureExtensions().join(QStringLiteral(";*")));
}

// Every name of every row, as written in the table and in capitals.
QStringList everyTableName() {
  QStringList names;
  // Gathers all four extension lists of every codec row, so the test below covers every name the
  // table knows, in both cases.
  for (const Codec& c : codecs())
    for (const auto& list : {c.readExtensions, c.writeExtensions, c.listedExtensions, c.inPlaceExtensions})
      for (const char* e : list) names << QString::fromLatin1(e) << QString::fromLatin1(e).toUpper();
  // A name often sits in several lists of one row, and upper-casing a name already in capitals
  // gives the same string, so duplicates are dropped.
  names.removeDuplicates();
  return names;
}

TEST(PictureNames, APictureIsWrittenBackOverItsFileOnlyInTheClassicFormats) {
  // The rarer names of a format, PNM, the metafiles, icons, cursors and WebP
  // are written only under a name the user chooses.
  const QHash<QString, Format> inPlace = {
      {".gif", Format::Gif}, {".jpg", Format::Jpeg}, {".jpeg", Format::Jpeg}, {".pcx", Format::Pcx},
      {".png", Format::Png}, {".tif", Format::Tiff}, {".tiff", Format::Tiff}, {".bmp", Format::Bmp},
      {".tga", Format::Tga},
  };
  for (const QString& e : everyTableName()) {
    SCOPED_TRACE(e.toStdString());
    // The expected table is keyed in lower case, so the capitalised copies must map to the same
    // format, and any name not in it must map to Unknown.
    const Format expected = inPlace.value(e.toLower(), Format::Unknown);
    EXPECT_EQ(inPlaceFormatForExtension(e), expected);
    // Written by the same writer Save As picks for that name.
    if (expected != Format::Unknown) {
      EXPECT_EQ(writeFormatForExtension(e), expected);
    }
  }
  // An empty string, a bare dot, a name without its dot, an unknown name and a double ending all
  // give Unknown.
  for (const char* e : {"", ".", "jpg", ".xyz", ".jpg.txt"})
    EXPECT_EQ(inPlaceFormatForExtension(QString::fromLatin1(e)), Format::Unknown) << e;
}

// Builds a minimal WebP file whose only chunk is an extended header: a RIFF size, the WEBP tag,
// then a 10-byte VP8X chunk holding a flags byte, set to 0x10 when alpha is asked for, and the
// canvas size.
QByteArray vp8xHeader(int width, int height, bool alpha) {
  QByteArray chunk(10, '\0');
  chunk[0] = alpha ? char(0x10) : char(0);
  for (int i = 0; i < 3; ++i) {  // canvas width and height less one, 24 bits each
    // Each side is stored less one in three little-endian bytes: width 5000 gives 4999, stored as
    // 0x87, 0x13, 0x00.
    chunk[4 + i] = char(((width - 1) >> (8 * i)) & 0xFF);
    chunk[7 + i] = char(((height - 1) >> (8 * i)) & 0xFF);
  }
  // The literal contains zero bytes, so its length of 20 is given explicitly; the four zeros after
  // RIFF are patched below.
  QByteArray b("RIFF\0\0\0\0WEBPVP8X\x0a\0\0\0", 20);
  b += chunk;
  // RIFF's size counts everything after its first 8 bytes: 20 + 10 - 8 = 22.
  qToLittleEndian<quint32>(quint32(b.size() - 8), b.data() + 4);
  return b;
}

TEST(WebpHeader, EachKindOfFirstChunkGivesTheCanvasSize) {
  const QImage opaque = makePicture(37, 21);
  QImage translucent = makePicture(37, 21).convertToFormat(QImage::Format_ARGB32);
  translucent.setPixel(0, 0, qRgba(1, 2, 3, 4));
  const struct {
    const char* name;
    QByteArray bytes;
    int width, height, bits;
  } cases[] = {
      {"lossy", test::encodeWithQt(opaque, "webp", 80), 37, 21, 24},
      {"lossless", test::encodeWithQt(opaque, "webp", 100), 37, 21, 24},
      {"with alpha", test::encodeWithQt(translucent, "webp", 100), 37, 21, 32},
      {"extended", vp8xHeader(5000, 3, true), 5000, 3, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // sniff must accept the bytes before readHeader is asked for the size.
    ASSERT_TRUE(webp::sniff(test::asBytes(c.bytes)));
    const auto h = webp::readHeader(test::asBytes(c.bytes));
    ASSERT_TRUE(h) << h.error.toStdString();
    EXPECT_EQ(h->width, c.width);
    EXPECT_EQ(h->height, c.height);
    EXPECT_EQ(h->bitsPerPixel, c.bits);
  }
}

// Each case breaks one step of header reading: 12 bytes end just after the WEBP tag, 24 bytes cut
// the 10-byte chunk after 4, and renaming the chunk gives a kind the reader does not take.
TEST(WebpHeader, ShortOrStrangeChunksAreRefused) {
  const QByteArray good = vp8xHeader(10, 10, false);
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"no chunk", good.left(12)},
      {"cut inside the chunk", good.left(24)},
      {"unknown chunk", QByteArray(good).replace(12, 4, "ALPH")},
      {"lossless without signature", QByteArray("RIFF\x0e\0\0\0WEBPVP8L\x05\0\0\0\x00\x00\x00\x00\x00", 25)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(webp::readHeader(test::asBytes(c.bytes)));
  }
  // A RIFF container whose form type is not WEBP must fail the sniff.
  EXPECT_FALSE(webp::sniff(test::asBytes(QByteArray("RIFF\0\0\0\0WAVEfmt ", 16))));
}

TEST(WebpPictures, QueriedAndDecodedThroughTheWorkImage) {
  Sandbox box;
  const QImage pic = makePicture(64, 40);
  const QString path = box.write(QStringLiteral("a.webp"), test::encodeWithQt(pic, "webp", 100));
  WorkImage w;
  const Params p = w.paramsFromFile(path);
  EXPECT_EQ(p.format, Format::Webp);
  EXPECT_EQ(QSize(p.width, p.height), QSize(64, 40));
  ASSERT_TRUE(w.loadFromFile(path).ok);
  // pixelDifference gives an empty string when the pictures match, so at quality 100 the decode
  // must be exact; it is recomputed only to print the mismatch.
  EXPECT_TRUE(test::pixelDifference(w.image(), pic).isEmpty()) << test::pixelDifference(w.image(), pic).toStdString();
  // A WebP under another name is not a WebP.
  const QString misnamed = box.write(QStringLiteral("a.png"), test::encodeWithQt(pic, "webp", 100));
  EXPECT_EQ(w.paramsFromFile(misnamed).format, Format::Unknown);
}

}  // namespace
}  // namespace lvx::image
