// The metadata segments carried from an opened JPEG into the JPEG files saved:
// every APPn and COM segment in its order, made true of the new picture.

#include "viewer/jpeg_metadata.h"

#include "jpeg_fixtures.h"
#include "support/sandbox.h"

#include <QFile>
#include <gtest/gtest.h>

#include <libexif/exif-data.h>

namespace lvx::viewer {
namespace {

using testing::exifSegment;
using testing::iccSegment;
using testing::jpegWith;
using testing::profileBytes;
using testing::ReadExif;
using testing::segmentOf;

std::span<const std::uint8_t> bytesOf(const QByteArray& b) {
  return {reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::size_t>(b.size())};
}

QByteArray fixture() {
  QFile f(test::fixturesDir() + "/viewer/metadata_64x48_o6.jpg");
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(JpegMetadata, CollectsEveryAppAndCommentSegmentOfTheHeaderInOrder) {
  const QByteArray exif = exifSegment(6, 64, 48);
  const QByteArray icc1 = iccSegment(1, 2, profileBytes(3000, 'a'));
  const QByteArray icc2 = iccSegment(2, 2, profileBytes(500, 'z'));
  const QByteArray iptc = segmentOf(0xED, QByteArrayLiteral("Photoshop 3.0\0" "8BIM"));
  const QByteArray comment = segmentOf(0xFE, "a comment");
  const JpegMetadata m = jpegMetadataFromBytes(jpegWith(test::makePicture(64, 48), exif + icc1 + iptc + icc2 + comment));
  ASSERT_EQ(m.segments.size(), 6u);  // the encoder's JFIF header first
  EXPECT_EQ(m.segments[0].left(4), QByteArray("\xFF\xE0\x00\x10", 4));
  EXPECT_EQ(m.segments[1], exif);
  EXPECT_EQ(m.segments[2], icc1);
  EXPECT_EQ(m.segments[3], iptc);
  EXPECT_EQ(m.segments[4], icc2);
  EXPECT_EQ(m.segments[5], comment);
  EXPECT_EQ(m.exif(), exif);

  for (const QByteArray& none :
       {QByteArray("GIF89a"), QByteArray(), QByteArray("\xFF\xD8\xFF\xE1\x00", 5), QByteArray("\xFF\xD8\xFF\xDA", 4)})
    EXPECT_TRUE(jpegMetadataFromBytes(none).isEmpty());
  // A segment cut short by the end of the file: what came before stands.
  const QByteArray cut = jpegWith(test::makePicture(8, 8), comment).left(20 + comment.size() - 3);
  EXPECT_EQ(jpegMetadataFromBytes(cut).segments.size(), 1u);
}

TEST(JpegMetadata, ExifForSetsOrientationAndSizeAndReplacesTheThumbnail) {
  const QByteArray original = jpegMetadataFromBytes(fixture()).exif();
  ASSERT_FALSE(original.isEmpty());
  {
    const ReadExif before(original);
    ASSERT_TRUE(before.ok());
    EXPECT_EQ(before.number(EXIF_IFD_0, EXIF_TAG_ORIENTATION), 6);
    EXPECT_GT(test::decodeJpeg(before.thumbnail()).pixelColor(8, 6).green(), 150);  // the fixture's green
  }
  QImage picture(120, 90, QImage::Format_RGB32);
  picture.fill(QColor(10, 20, 230));
  const QByteArray edited = exifFor(original, picture);
  const ReadExif after(edited);
  ASSERT_TRUE(after.ok());
  EXPECT_EQ(after.number(EXIF_IFD_0, EXIF_TAG_ORIENTATION), 1);
  EXPECT_EQ(after.number(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION), 120);
  EXPECT_EQ(after.number(EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION), 90);
  // Every other tag is still there.
  EXPECT_EQ(after.text(EXIF_IFD_0, EXIF_TAG_MAKE), "TestCam");
  EXPECT_EQ(after.text(EXIF_IFD_EXIF, EXIF_TAG_DATE_TIME_ORIGINAL), "2024:05:01 10:20:30");
  // The thumbnail shows the new picture.
  EXPECT_EQ(after.number(EXIF_IFD_1, EXIF_TAG_COMPRESSION), 6);
  const QImage thumb = test::decodeJpeg(after.thumbnail());
  EXPECT_EQ(thumb.size(), QSize(120, 90));  // within 160 x 120: not enlarged
  EXPECT_GT(thumb.pixelColor(60, 45).blue(), 200);

  // A larger picture gets a thumbnail within 160 x 120, its proportions kept.
  const QImage tall = test::makePicture(300, 600);
  EXPECT_EQ(test::decodeJpeg(ReadExif(exifFor(original, tall)).thumbnail()).size(), QSize(60, 120));
  // A block without a thumbnail gets none.
  const ReadExif plain(exifFor(exifSegment(8, 30, 40), picture));
  ASSERT_TRUE(plain.ok());
  EXPECT_EQ(plain.number(EXIF_IFD_0, EXIF_TAG_ORIENTATION), 1);
  EXPECT_TRUE(plain.thumbnail().isEmpty());
  // A block libexif cannot read is not carried over: its orientation might
  // turn the upright pixels again.
  EXPECT_TRUE(exifFor(QByteArray("\xFF\xE1\x00\x0E" "Exif\0\0XXXXXX", 16), picture).isEmpty());
}

TEST(JpegMetadata, WithMetadataKeepsEverySegmentInOrderAndMakesThemTrueOfTheNewPicture) {
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  const QByteArray plain = *image::jpeg::encode(picture, 80);
  const QByteArray jfifWithThumb = segmentOf(0xE0, QByteArrayLiteral("JFIF\0\x01\x02\x01\x00\x48\x00\x48\x01\x01" "abc"));
  const QByteArray jfxx = segmentOf(0xE0, QByteArrayLiteral("JFXX\0\x10thumbnail"));
  const QByteArray xmp = segmentOf(0xE1, QByteArrayLiteral("http://ns.adobe.com/xap/1.0/\0<x tiff:Orientation=\"8\"/>"));
  const QByteArray adobe = segmentOf(0xEE, QByteArrayLiteral("Adobe\0\x64\x00\x00\x00\x00\x02"));
  const QByteArray app5 = segmentOf(0xE5, "vendor data");
  const QByteArray comment = segmentOf(0xFE, "kept");
  const QByteArray icc = iccSegment(1, 1, profileBytes(100, 'q'));
  JpegMetadata m;
  m.segments = {jfifWithThumb, jfxx, exifSegment(8, 30, 40), xmp, icc, adobe, app5, comment};
  const QByteArray out = withMetadata(plain, m, picture);

  const JpegMetadata back = jpegMetadataFromBytes(out);
  ASSERT_EQ(back.segments.size(), 7u);  // the file's own JFIF instead of the encoder's; JFXX left out
  EXPECT_EQ(back.segments[0], segmentOf(0xE0, QByteArrayLiteral("JFIF\0\x01\x02\x01\x00\x48\x00\x48\x00\x00")));
  EXPECT_EQ(ReadExif(back.segments[1]).number(EXIF_IFD_0, EXIF_TAG_ORIENTATION), 1);
  EXPECT_EQ(back.segments[2], segmentOf(0xE1, QByteArrayLiteral("http://ns.adobe.com/xap/1.0/\0<x tiff:Orientation=\"1\"/>")));
  EXPECT_EQ(back.segments[3], icc);
  EXPECT_EQ(back.segments[4], segmentOf(0xEE, QByteArrayLiteral("Adobe\0\x64\x00\x00\x00\x00\x01")));  // YCbCr, as encoded
  EXPECT_EQ(back.segments[5], app5);
  EXPECT_EQ(back.segments[6], comment);
  const auto header = image::jpeg::readHeader(bytesOf(out));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->orientation, 1);
  EXPECT_EQ(QSize(header->width, header->height), QSize(40, 30));
  EXPECT_LT(test::decodeJpeg(out).pixelColor(20, 15).red(), 30);  // the Adobe segment reads as YCbCr

  // Without a JFIF header of its own, the encoder's stays first.
  JpegMetadata noJfif;
  noJfif.segments = {comment};
  const QByteArray withComment = withMetadata(plain, noJfif, picture);
  EXPECT_EQ(withComment.left(20), plain.left(20));
  EXPECT_EQ(jpegMetadataFromBytes(withComment).segments.size(), 2u);
  EXPECT_EQ(withMetadata(plain, {}, picture), plain);
}

}  // namespace
}  // namespace lvx::viewer
