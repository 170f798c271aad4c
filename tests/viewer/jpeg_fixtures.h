#pragma once
// JPEG files with metadata for the viewer's tests: an EXIF block with a
// camera make, an orientation and the stored pixel dimensions, and an ICC
// profile split over two segments.

#include "platform/image/jpeg.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <libexif/exif-data.h>

#include <cstring>
#include <optional>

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

// A segment with `marker` around `payload`.
inline QByteArray segmentOf(int marker, const QByteArray& payload) {
  const int total = static_cast<int>(payload.size()) + 2;
  return QByteArray("\xFF", 1) + char(marker) + char(total >> 8) + char(total & 0xFF) + payload;
}

// An EXIF segment read back with libexif.
class ReadExif {
 public:
  explicit ReadExif(const QByteArray& segment) {
    if (segment.size() > 4) data_ = exif_data_new_from_data(reinterpret_cast<const unsigned char*>(segment.constData()) + 4,
                                                     static_cast<unsigned>(segment.size() - 4));
  }
  ~ReadExif() {
    if (data_) exif_data_unref(data_);
  }
  ReadExif(const ReadExif&) = delete;
  ReadExif& operator=(const ReadExif&) = delete;

  bool ok() const { return data_ && data_->ifd[EXIF_IFD_0]->count > 0; }
  // A SHORT or LONG tag's value; -1 when absent.
  long number(ExifIfd ifd, ExifTag tag) const {
    ExifEntry* e = data_ ? exif_content_get_entry(data_->ifd[ifd], tag) : nullptr;
    if (!e || !e->data) return -1;
    const ExifByteOrder order = exif_data_get_byte_order(data_);
    if (e->format == EXIF_FORMAT_SHORT) return exif_get_short(e->data, order);
    if (e->format == EXIF_FORMAT_LONG) return static_cast<long>(exif_get_long(e->data, order));
    return -1;
  }
  QString text(ExifIfd ifd, ExifTag tag) const {
    ExifEntry* e = data_ ? exif_content_get_entry(data_->ifd[ifd], tag) : nullptr;
    if (!e || !e->data || e->format != EXIF_FORMAT_ASCII) return {};
    return QString::fromLatin1(reinterpret_cast<const char*>(e->data), static_cast<int>(strnlen(reinterpret_cast<const char*>(e->data), e->size)));
  }
  // The thumbnail's bytes (IFD 1); empty when none.
  QByteArray thumbnail() const {
    if (!data_ || !data_->data) return {};
    return QByteArray(reinterpret_cast<const char*>(data_->data), static_cast<qsizetype>(data_->size));
  }

 private:
  ExifData* data_ = nullptr;
};

}  // namespace lvx::viewer::testing

namespace lvx::test {

// A JPEG file's picture at full size (null when it does not decode).
inline QImage decodeJpeg(const QByteArray& bytes) {
  const auto decoded = image::jpeg::decode(
      {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())}, 1);
  return decoded ? *decoded : QImage();
}

}  // namespace lvx::test
