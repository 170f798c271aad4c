/*
 * Builds minimal EXIF blocks by hand: the Writer appends 16- and 32-bit values in the chosen byte
 * order, exifTiff lays out a TIFF header, IFD0, an EXIF directory and one date, and
 * jpegWithDateTaken wraps that as an APP1 segment in an encoded JPEG.
 */
#include "support/exif_fixture.h"

#include "platform/image/jpeg.h"

#include <QtEndian>

#include <cstring>

namespace lvx::test {

namespace {

class Writer {
 public:
  explicit Writer(bool big) : big_(big) {}
  void u16(quint16 v) {
    char b[2];
    if (big_) qToBigEndian(v, b); else qToLittleEndian(v, b);
    out.append(b, 2);
  }
  void u32(quint32 v) {
    char b[4];
    if (big_) qToBigEndian(v, b); else qToLittleEndian(v, b);
    out.append(b, 4);
  }
  // One IFD entry.
  void entry(quint16 tag, quint16 type, quint32 count, quint32 value) {
    u16(tag);
    u16(type);
    u32(count);
    u32(value);
  }
  QByteArray out;

 private:
  bool big_;
};

}  // namespace

QByteArray exifTiff(const char* date, ExifDateTag tag, bool bigEndian) {
  // Header (8), IFD0 at 8 with one entry (18 bytes, to 26), EXIF IFD at 26
  // with one entry (to 44), the date's 20 bytes at 44.
  Writer w(bigEndian);
  w.out.append(bigEndian ? "MM" : "II");
  w.u16(42);
  w.u32(8);
  w.u16(1);
  // IFD0 holds either DateTime pointing straight at the date at 44, or the EXIF IFD pointer (type
  // 4, offset 26).
  if (tag == ExifDateTag::Main)
    w.entry(0x0132, 2, 20, 44);
  else
    w.entry(0x8769, 4, 1, 26);
  w.u32(0);
  w.u16(1);
  // The EXIF directory is written for every tag; with Main its entry's offset is 0, so only IFD0
  // points at the date.
  w.entry(tag == ExifDateTag::Digitized ? 0x9004 : 0x9003, 2, 20, tag == ExifDateTag::Main ? 0 : 44);
  w.u32(0);
  QByteArray text(date);
  text.resize(20, '\0');
  w.out.append(text);
  return w.out;
}

QByteArray jpegWithDateTaken(const QImage& image, const char* date, ExifDateTag tag) {
  const auto encoded = image::jpeg::encode(image, 90);
  if (!encoded) return {};
  const QByteArray tiff = exifTiff(date, tag);
  QByteArray segment("\xFF\xE1", 2);
  // The length counts itself (2), the "Exif\0\0" header (6) and the TIFF data: 2 + 6 + 64 = 72.
  const quint16 length = static_cast<quint16>(2 + 6 + tiff.size());
  char len[2];
  qToBigEndian(length, len);
  segment.append(len, 2);
  segment.append("Exif\0\0", 6);
  segment.append(tiff);
  QByteArray out = *encoded;
  out.insert(2, segment);  // right after the start marker
  return out;
}

}  // namespace lvx::test
