// EXIF and ICC data carried from an opened JPEG into the JPEG files saved.

#include "viewer/jpeg_metadata.h"

#include "jpeg_fixtures.h"
#include "support/sandbox.h"

#include <QFile>
#include <gtest/gtest.h>

namespace lvx::viewer {
namespace {

using testing::exifSegment;
using testing::iccSegment;
using testing::jpegWith;
using testing::profileBytes;

std::span<const std::uint8_t> bytesOf(const QByteArray& b) {
  return {reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::size_t>(b.size())};
}

TEST(JpegMetadata, CollectsExifAndEveryIccSegmentOfTheHeader) {
  const QByteArray exif = exifSegment(6, 64, 48);
  const QByteArray icc1 = iccSegment(1, 2, profileBytes(3000, 'a'));
  const QByteArray icc2 = iccSegment(2, 2, profileBytes(500, 'z'));
  const JpegMetadata m = jpegMetadataFromBytes(jpegWith(test::makePicture(64, 48), exif + icc1 + icc2));
  EXPECT_EQ(m.exif, exif);
  ASSERT_EQ(m.icc.size(), 2u);
  EXPECT_EQ(m.icc[0], icc1);
  EXPECT_EQ(m.icc[1], icc2);

  for (const QByteArray& none : {jpegWith(test::makePicture(8, 8), {}), QByteArray("GIF89a"), QByteArray(),
                                 QByteArray("\xFF\xD8\xFF\xE1\x00", 5)}) {
    EXPECT_TRUE(jpegMetadataFromBytes(none).isEmpty());
  }
}

TEST(JpegMetadata, UprightExifSetsOrientationAndSizeInPlace) {
  const QByteArray exif = exifSegment(6, 64, 48);
  const QByteArray upright = uprightExif(exif, QSize(48, 64));
  ASSERT_EQ(upright.size(), exif.size());
  const QByteArray expected = exifSegment(1, 48, 64);
  EXPECT_EQ(upright, expected);
  // A block that is not TIFF stays as it is.
  const QByteArray odd = QByteArray("\xFF\xE1\x00\x0E" "Exif\0\0XXXXXX", 16);
  EXPECT_EQ(uprightExif(odd, QSize(1, 1)), odd);
}

TEST(JpegMetadata, WithMetadataPutsTheSegmentsAfterTheJfifHeader) {
  const QByteArray plain = *image::jpeg::encode(test::makePicture(40, 30), 80);
  JpegMetadata m;
  m.exif = exifSegment(8, 30, 40);
  m.icc = {iccSegment(1, 1, profileBytes(100, 'q'))};
  const QByteArray out = withMetadata(plain, m, QSize(40, 30));
  EXPECT_EQ(out.size(), plain.size() + m.exif.size() + m.icc[0].size());
  EXPECT_EQ(out.left(20), plain.left(20));  // SOI + JFIF stay first
  const JpegMetadata back = jpegMetadataFromBytes(out);
  EXPECT_EQ(back.exif, exifSegment(1, 40, 30));
  EXPECT_EQ(back.icc, m.icc);
  const auto header = image::jpeg::readHeader(bytesOf(out));
  ASSERT_TRUE(header);
  EXPECT_EQ(header->orientation, 1);
  EXPECT_EQ(QSize(header->width, header->height), QSize(40, 30));
  EXPECT_EQ(withMetadata(plain, {}, QSize(40, 30)), plain);
}

}  // namespace
}  // namespace lvx::viewer
