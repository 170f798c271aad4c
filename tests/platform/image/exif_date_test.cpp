// The date a photograph was taken, from its EXIF data, read within bounds.

#include "platform/image/exif_date.h"

#include "support/codec_checks.h"
#include "support/exif_fixture.h"
#include "support/sandbox.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace lvx::image {
namespace {

// Turns a date in the EXIF text layout into seconds since the epoch. QDateTime::fromString reads
// it in local time, so the expected values follow the machine's time zone.
std::int64_t local(const char* text) {
  return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy:MM:dd HH:mm:ss")).toSecsSinceEpoch();
}

// Each case builds a TIFF block carrying one date. A date in the Original, Digitized or Main
// directory is read in either byte order. A blank or unparseable date, a block cut before the date
// or inside a directory, a block without a TIFF header, and empty input must all give nullopt
// rather than a wrong date.
TEST(ExifDate, TheOriginalDateElseTheDigitisedElseTheMainOne) {
  const struct {
    const char* name;
    QByteArray tiff;
    std::optional<std::int64_t> expected;
  } cases[] = {
      {"original", test::exifTiff("2021:07:04 10:30:00"), local("2021:07:04 10:30:00")},
      {"original, big-endian", test::exifTiff("2019:01:02 03:04:05", test::ExifDateTag::Original, true),
       local("2019:01:02 03:04:05")},
      {"digitized", test::exifTiff("2020:02:29 23:59:58", test::ExifDateTag::Digitized), local("2020:02:29 23:59:58")},
      {"main directory", test::exifTiff("2001:12:31 00:00:01", test::ExifDateTag::Main), local("2001:12:31 00:00:01")},
      {"blank date", test::exifTiff("0000:00:00 00:00:00"), std::nullopt},
      {"not a date", test::exifTiff("yesterday at noon!!"), std::nullopt},
      {"cut before the date", test::exifTiff("2021:07:04 10:30:00").left(50), std::nullopt},
      {"cut inside a directory", test::exifTiff("2021:07:04 10:30:00").left(20), std::nullopt},
      {"no TIFF header", QByteArray("XX*\0\x08\0\0\0", 8), std::nullopt},
      {"nothing", QByteArray(), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dateTakenFromTiff(test::asBytes(c.tiff)), c.expected);
  }
}

// dateTaken reads from a file path. It must find dates in JPEG and TIFF files, and give nullopt
// for a JPEG written with an empty date, for a PNG, and for a path that does not exist.
TEST(ExifDate, ReadFromJpegAndTiffFilesAndNothingFromOthers) {
  test::Sandbox box;
  const QImage pic = test::makePicture(20, 10);
  const QString dated = box.write(QStringLiteral("dated.jpg"), test::jpegWithDateTaken(pic, "2022:05:06 07:08:09"));
  const QString plain = box.write(QStringLiteral("plain.jpg"), test::jpegWithDateTaken(pic, "").mid(0));
  const QString tiff = box.write(QStringLiteral("a.tif"), test::exifTiff("2018:03:04 05:06:07", test::ExifDateTag::Main));
  const QString png = box.write(QStringLiteral("a.png"), test::encodeWithQt(pic, "png"));
  EXPECT_EQ(dateTaken(dated), local("2022:05:06 07:08:09"));
  EXPECT_EQ(dateTaken(plain), std::nullopt);
  EXPECT_EQ(dateTaken(tiff), local("2018:03:04 05:06:07"));
  EXPECT_EQ(dateTaken(png), std::nullopt);
  EXPECT_EQ(dateTaken(box.file(QStringLiteral("missing.jpg"))), std::nullopt);
}

}  // namespace
}  // namespace lvx::image
