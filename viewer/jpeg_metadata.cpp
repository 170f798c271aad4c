#include "viewer/jpeg_metadata.h"

#include <QBuffer>
#include <QFile>

#include <cstdint>
#include <cstring>

namespace lvx::viewer {
namespace {

constexpr std::uint8_t kSoi = 0xD8;
constexpr std::uint8_t kEoi = 0xD9;
constexpr std::uint8_t kSos = 0xDA;
constexpr std::uint8_t kApp0 = 0xE0;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kApp2 = 0xE2;
constexpr char kExifId[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr char kIccId[] = "ICC_PROFILE";  // with its terminating zero: 12 bytes
// A header this long is not a picture's header (256 ICC chunks of 64 KB are 16 MB).
constexpr qint64 kMaxHeaderBytes = 24 << 20;

bool startsWith(const QByteArray& payload, const char* id, int length) {
  return payload.size() >= length && std::memcmp(payload.constData(), id, static_cast<std::size_t>(length)) == 0;
}

QByteArray segment(std::uint8_t marker, const QByteArray& payload) {
  QByteArray s;
  s.reserve(payload.size() + 4);
  const int length = static_cast<int>(payload.size()) + 2;
  s.append(char(0xFF)).append(char(marker)).append(char(length >> 8)).append(char(length & 0xFF));
  s.append(payload);
  return s;
}

// Walks the segments up to the first scan and keeps the EXIF and ICC ones.
JpegMetadata walk(QIODevice& in) {
  JpegMetadata meta;
  char b[2];
  if (in.read(b, 2) != 2 || std::uint8_t(b[0]) != 0xFF || std::uint8_t(b[1]) != kSoi) return meta;
  for (;;) {
    if (in.pos() > kMaxHeaderBytes) return {};
    char c = 0;
    // Markers start with 0xFF, possibly repeated as fill.
    do {
      if (!in.getChar(&c)) return meta;
    } while (std::uint8_t(c) != 0xFF);
    do {
      if (!in.getChar(&c)) return meta;
    } while (std::uint8_t(c) == 0xFF);
    const auto marker = std::uint8_t(c);
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
    if (marker == kSos || marker == kEoi) return meta;
    if (in.read(b, 2) != 2) return meta;
    const int length = std::uint8_t(b[0]) << 8 | std::uint8_t(b[1]);
    if (length < 2) return {};
    const int payloadLength = length - 2;
    if (marker == kApp1 || marker == kApp2) {
      const QByteArray payload = in.read(payloadLength);
      if (payload.size() != payloadLength) return meta;  // cut short: what came before stands
      if (marker == kApp1 && meta.exif.isEmpty() && startsWith(payload, kExifId, 6))
        meta.exif = segment(marker, payload);
      else if (marker == kApp2 && startsWith(payload, kIccId, 12))
        meta.icc.push_back(segment(marker, payload));
    } else if (!in.seek(in.pos() + payloadLength)) {
      return meta;
    }
  }
}

// Reads and writes the TIFF block of an EXIF segment in its own byte order;
// every access checks its range.
class TiffBlock {
 public:
  TiffBlock(char* data, qsizetype size) : d_(reinterpret_cast<std::uint8_t*>(data)), size_(size) {}
  bool init() {
    if (size_ < 8) return false;
    if (d_[0] == 'I' && d_[1] == 'I')
      little_ = true;
    else if (d_[0] == 'M' && d_[1] == 'M')
      little_ = false;
    else
      return false;
    std::uint16_t magic = 0;
    return u16(2, &magic) && magic == 42;
  }
  bool fits(std::uint64_t at, int n) const { return at <= std::uint64_t(size_) && std::uint64_t(size_) - at >= std::uint64_t(n); }
  bool u16(std::uint64_t at, std::uint16_t* v) const {
    if (!fits(at, 2)) return false;
    *v = little_ ? std::uint16_t(d_[at] | d_[at + 1] << 8) : std::uint16_t(d_[at] << 8 | d_[at + 1]);
    return true;
  }
  bool u32(std::uint64_t at, std::uint32_t* v) const {
    std::uint16_t a = 0, b = 0;
    if (!u16(at, &a) || !u16(at + 2, &b)) return false;
    *v = little_ ? (std::uint32_t(b) << 16 | a) : (std::uint32_t(a) << 16 | b);
    return true;
  }
  void put16(std::uint64_t at, std::uint16_t v) {
    if (!fits(at, 2)) return;
    d_[at + (little_ ? 0 : 1)] = std::uint8_t(v & 0xFF);
    d_[at + (little_ ? 1 : 0)] = std::uint8_t(v >> 8);
  }
  void put32(std::uint64_t at, std::uint32_t v) {
    put16(at + (little_ ? 0 : 2), std::uint16_t(v & 0xFFFF));
    put16(at + (little_ ? 2 : 0), std::uint16_t(v >> 16));
  }

  // Calls `visit(entryOffset, tag, type, count)` for each entry of the IFD at `at`.
  template <class Visit>
  void forEachEntry(std::uint32_t at, Visit visit) {
    std::uint16_t count = 0;
    if (!u16(at, &count)) return;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint64_t entry = std::uint64_t(at) + 2 + std::uint64_t(i) * 12;
      std::uint16_t tag = 0, type = 0;
      std::uint32_t n = 0;
      if (!u16(entry, &tag) || !u16(entry + 2, &type) || !u32(entry + 4, &n) || !fits(entry, 12)) return;
      visit(entry, tag, type, n);
    }
  }

 private:
  std::uint8_t* d_;
  qsizetype size_;
  bool little_ = true;
};

constexpr std::uint16_t kTagOrientation = 0x0112;
constexpr std::uint16_t kTagExifIfd = 0x8769;
constexpr std::uint16_t kTagPixelX = 0xA002;
constexpr std::uint16_t kTagPixelY = 0xA003;
constexpr std::uint16_t kShort = 3;
constexpr std::uint16_t kLong = 4;

}  // namespace

JpegMetadata readJpegMetadata(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return walk(file);
}

JpegMetadata jpegMetadataFromBytes(const QByteArray& bytes) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  buffer.open(QIODevice::ReadOnly);
  return walk(buffer);
}

QByteArray uprightExif(const QByteArray& exifSegment, QSize picture) {
  constexpr int kTiffStart = 4 + 6;  // marker, length, "Exif\0\0"
  QByteArray out = exifSegment;
  if (out.size() <= kTiffStart) return out;
  TiffBlock tiff(out.data() + kTiffStart, out.size() - kTiffStart);
  std::uint32_t ifd0 = 0;
  if (!tiff.init() || !tiff.u32(4, &ifd0)) return exifSegment;
  std::uint32_t exifIfd = 0;
  tiff.forEachEntry(ifd0, [&](std::uint64_t entry, std::uint16_t tag, std::uint16_t type, std::uint32_t n) {
    if (tag == kTagOrientation && type == kShort && n == 1) tiff.put16(entry + 8, 1);
    if (tag == kTagExifIfd && type == kLong && n == 1) tiff.u32(entry + 8, &exifIfd);
  });
  if (exifIfd != 0 && picture.isValid()) {
    tiff.forEachEntry(exifIfd, [&](std::uint64_t entry, std::uint16_t tag, std::uint16_t type, std::uint32_t n) {
      if ((tag != kTagPixelX && tag != kTagPixelY) || n != 1) return;
      const int value = tag == kTagPixelX ? picture.width() : picture.height();
      if (type == kLong)
        tiff.put32(entry + 8, std::uint32_t(value));
      else if (type == kShort && value <= 0xFFFF)
        tiff.put16(entry + 8, std::uint16_t(value));
    });
  }
  return out;
}

QByteArray withMetadata(const QByteArray& encoded, const JpegMetadata& metadata, QSize picture) {
  if (metadata.isEmpty()) return encoded;
  const auto* b = reinterpret_cast<const std::uint8_t*>(encoded.constData());
  if (encoded.size() < 4 || b[0] != 0xFF || b[1] != kSoi) return encoded;
  qsizetype at = 2;
  // Our encoder starts with a JFIF header, which stays first.
  if (b[2] == 0xFF && b[3] == kApp0 && encoded.size() >= 6) {
    const qsizetype length = b[4] << 8 | b[5];
    if (2 + 2 + length <= encoded.size()) at = 2 + 2 + length;
  }
  QByteArray inserted;
  if (!metadata.exif.isEmpty()) inserted += uprightExif(metadata.exif, picture);
  for (const QByteArray& s : metadata.icc) inserted += s;
  QByteArray out;
  out.reserve(encoded.size() + inserted.size());
  out.append(encoded.constData(), at).append(inserted).append(encoded.constData() + at, encoded.size() - at);
  return out;
}

}  // namespace lvx::viewer
