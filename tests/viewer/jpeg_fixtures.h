#pragma once
// JPEG files with metadata for the viewer's tests: an EXIF block with a
// camera make, an orientation and the stored pixel dimensions, and an ICC
// profile split over two segments.

#include "platform/image/jpeg.h"

#include <QByteArray>
#include <QImage>

namespace lvx::viewer::testing {

// Little-endian TIFF block: IFD0 {Make "TestCam", Orientation, ExifIFD},
// Exif IFD {PixelXDimension (LONG), PixelYDimension (SHORT)}.
inline QByteArray exifSegment(int orientation, int pixelX, int pixelY) {
  QByteArray t;
  auto u16 = [&t](int v) { t.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
  auto u32 = [&](quint32 v) { u16(int(v & 0xFFFF)), u16(int(v >> 16)); };
  auto entry = [&](int tag, int type, quint32 count, quint32 value) {
    u16(tag), u16(type), u32(count);
    if (type == 3) u16(int(value)), u16(0);
    else u32(value);
  };
  t.append("II"), u16(42), u32(8);
  u16(3);
  entry(0x010F, 2, 8, 50);
  entry(0x0112, 3, 1, quint32(orientation));
  entry(0x8769, 4, 1, 58);
  u32(0);
  t.append("TestCam", 8);
  u16(2);
  entry(0xA002, 4, 1, quint32(pixelX));
  entry(0xA003, 3, 1, quint32(pixelY));
  u32(0);
  const QByteArray payload = QByteArray("Exif\0\0", 6) + t;
  const int length = int(payload.size()) + 2;
  return QByteArray("\xFF\xE1", 2) + char(length >> 8) + char(length & 0xFF) + payload;
}

inline QByteArray iccSegment(int sequence, int count, const QByteArray& data) {
  const QByteArray payload = QByteArray("ICC_PROFILE\0", 12) + char(sequence) + char(count) + data;
  const int length = int(payload.size()) + 2;
  return QByteArray("\xFF\xE2", 2) + char(length >> 8) + char(length & 0xFF) + payload;
}

// `picture` encoded, with `segments` after the JFIF header.
inline QByteArray jpegWith(const QImage& picture, const QByteArray& segments) {
  const QByteArray plain = *image::jpeg::encode(picture, 90);
  const int jfifEnd = 4 + ((uchar(plain[4]) << 8) | uchar(plain[5]));
  return plain.left(jfifEnd) + segments + plain.mid(jfifEnd);
}

inline QByteArray profileBytes(int n, char seed) {
  QByteArray b(n, '\0');
  for (int i = 0; i < n; ++i) b[i] = char(seed + i * 7);
  return b;
}

}  // namespace lvx::viewer::testing
