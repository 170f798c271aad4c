#include "viewer/jpeg_metadata.h"

#include "platform/image/jpeg.h"

#include <QBuffer>
#include <QFile>

#include <libexif/exif-data.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

namespace lvx::viewer {
namespace {

constexpr std::uint8_t kSoi = 0xD8;
constexpr std::uint8_t kEoi = 0xD9;
constexpr std::uint8_t kSos = 0xDA;
constexpr std::uint8_t kApp0 = 0xE0;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kApp14 = 0xEE;
constexpr std::uint8_t kAppLast = 0xEF;
constexpr std::uint8_t kCom = 0xFE;
// A header this long is not a picture's header (256 ICC chunks of 64 KB are 16 MB).
constexpr qint64 kMaxHeaderBytes = 24 << 20;
// A segment's length field counts itself: at most 65,533 bytes of payload.
constexpr qsizetype kMaxPayload = 0xFFFF - 2;
// The thumbnail a saved EXIF block carries, as cameras make them.
constexpr QSize kThumbnailBox{160, 120};
constexpr int kThumbnailQuality = 75;

constexpr char kExifId[] = "Exif\0";           // "Exif" and two zeros: 6 bytes
constexpr char kXmpId[] = "http://ns.adobe.com/xap/1.0/";  // and a zero
constexpr char kJfifId[] = "JFIF";             // and a zero
constexpr char kJfxxId[] = "JFXX";             // and a zero
constexpr char kAdobeId[] = "Adobe";

std::uint8_t markerOf(const QByteArray& segment) { return static_cast<std::uint8_t>(segment.at(1)); }

// The payload after marker and length.
QByteArrayView payloadOf(const QByteArray& segment) { return QByteArrayView(segment).sliced(4); }

bool payloadStartsWith(const QByteArray& segment, const char* id, qsizetype length) {
  const QByteArrayView p = payloadOf(segment);
  return p.size() >= length && std::memcmp(p.data(), id, static_cast<std::size_t>(length)) == 0;
}

bool isExif(const QByteArray& s) { return markerOf(s) == kApp1 && payloadStartsWith(s, kExifId, 6); }
bool isXmp(const QByteArray& s) { return markerOf(s) == kApp1 && payloadStartsWith(s, kXmpId, sizeof kXmpId); }
bool isJfif(const QByteArray& s) { return markerOf(s) == kApp0 && payloadStartsWith(s, kJfifId, sizeof kJfifId); }
bool isJfxx(const QByteArray& s) { return markerOf(s) == kApp0 && payloadStartsWith(s, kJfxxId, sizeof kJfxxId); }
bool isAdobe(const QByteArray& s) { return markerOf(s) == kApp14 && payloadStartsWith(s, kAdobeId, 5); }

QByteArray segment(std::uint8_t marker, QByteArrayView payload) {
  QByteArray s;
  s.reserve(payload.size() + 4);
  const auto length = static_cast<int>(payload.size()) + 2;
  s.append(char(0xFF)).append(char(marker)).append(char(length >> 8)).append(char(length & 0xFF));
  s.append(payload);
  return s;
}

// Walks the segments up to the first scan and keeps the APPn and COM ones.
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
    if (length < 2) return meta;
    const int payloadLength = length - 2;
    if ((marker >= kApp0 && marker <= kAppLast) || marker == kCom) {
      const QByteArray payload = in.read(payloadLength);
      if (payload.size() != payloadLength) return meta;  // cut short: what came before stands
      meta.segments.push_back(segment(marker, payload));
    } else if (!in.seek(in.pos() + payloadLength)) {
      return meta;
    }
  }
}

// --- EXIF, through libexif ---------------------------------------------------------------

struct ExifMemUnref {
  void operator()(ExifMem* m) const { exif_mem_unref(m); }
};
struct ExifDataUnref {
  void operator()(ExifData* d) const { exif_data_unref(d); }
};

// Sets a SHORT or LONG tag that is there; one that is not stays absent.
void setNumber(ExifData* data, ExifIfd ifd, ExifTag tag, int value) {
  ExifEntry* e = exif_content_get_entry(data->ifd[ifd], tag);
  if (!e || !e->data || e->components < 1) return;
  const ExifByteOrder order = exif_data_get_byte_order(data);
  if (e->format == EXIF_FORMAT_SHORT && e->size >= 2 && value >= 0 && value <= 0xFFFF)
    exif_set_short(e->data, order, static_cast<ExifShort>(value));
  else if (e->format == EXIF_FORMAT_LONG && e->size >= 4 && value >= 0)
    exif_set_long(e->data, order, static_cast<ExifLong>(value));
}

// Adds a tag of one SHORT or RATIONAL value to `ifd`.
bool addTag(ExifData* data, ExifMem* mem, ExifIfd ifd, ExifTag tag, ExifFormat format, ExifLong value) {
  ExifEntry* e = exif_entry_new_mem(mem);
  if (!e) return false;
  const unsigned size = exif_format_get_size(format);
  e->data = static_cast<unsigned char*>(exif_mem_alloc(mem, size));
  if (!e->data) {
    exif_entry_unref(e);
    return false;
  }
  e->tag = tag;
  e->format = format;
  e->components = 1;
  e->size = size;
  const ExifByteOrder order = exif_data_get_byte_order(data);
  if (format == EXIF_FORMAT_SHORT)
    exif_set_short(e->data, order, static_cast<ExifShort>(value));
  else
    exif_set_rational(e->data, order, ExifRational{value, 1});
  exif_content_add_entry(data->ifd[ifd], e);
  exif_entry_unref(e);  // the directory holds it
  return true;
}

void dropThumbnail(ExifData* data, ExifMem* mem) {
  if (data->data) exif_mem_free(mem, data->data);
  data->data = nullptr;
  data->size = 0;
  ExifContent* ifd1 = data->ifd[EXIF_IFD_1];
  while (ifd1->count > 0) exif_content_remove_entry(ifd1, ifd1->entries[ifd1->count - 1]);
}

// A JPEG thumbnail of `picture` in IFD 1, as the standard describes one.
bool putThumbnail(ExifData* data, ExifMem* mem, const QImage& picture) {
  const QImage small = picture.width() > kThumbnailBox.width() || picture.height() > kThumbnailBox.height()
                           ? picture.scaled(kThumbnailBox, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                           : picture;
  const auto encoded = image::jpeg::encode(small, kThumbnailQuality);
  if (!encoded || encoded->isEmpty()) return false;
  data->data = static_cast<unsigned char*>(exif_mem_alloc(mem, static_cast<ExifLong>(encoded->size())));
  if (!data->data) return false;
  std::memcpy(data->data, encoded->constData(), static_cast<std::size_t>(encoded->size()));
  data->size = static_cast<unsigned>(encoded->size());
  return addTag(data, mem, EXIF_IFD_1, EXIF_TAG_COMPRESSION, EXIF_FORMAT_SHORT, 6) &&  // JPEG
         addTag(data, mem, EXIF_IFD_1, EXIF_TAG_X_RESOLUTION, EXIF_FORMAT_RATIONAL, 72) &&
         addTag(data, mem, EXIF_IFD_1, EXIF_TAG_Y_RESOLUTION, EXIF_FORMAT_RATIONAL, 72) &&
         addTag(data, mem, EXIF_IFD_1, EXIF_TAG_RESOLUTION_UNIT, EXIF_FORMAT_SHORT, 2);  // inches
}

// The block as libexif writes it ("Exif", two zeros, the TIFF structure).
QByteArray saved(ExifData* data, ExifMem* mem) {
  unsigned char* bytes = nullptr;
  unsigned int size = 0;
  exif_data_save_data(data, &bytes, &size);
  if (!bytes) return {};
  QByteArray out(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
  exif_mem_free(mem, bytes);
  return out;
}

// --- the other segments -------------------------------------------------------------------

// tiff:Orientation in an XMP packet, as an attribute or an element, set to 1.
// The digit is replaced in place, so the packet keeps its length.
QByteArray xmpUpright(QByteArray s) {
  static const QByteArray kTag = QByteArrayLiteral("tiff:Orientation");
  for (qsizetype at = s.indexOf(kTag); at >= 0; at = s.indexOf(kTag, at + kTag.size())) {
    qsizetype i = at + kTag.size();
    while (i < s.size() && (s[i] == ' ' || s[i] == '=' || s[i] == '"' || s[i] == '\'' || s[i] == '>')) ++i;
    if (i < s.size() && s[i] >= '2' && s[i] <= '8' && (i + 1 >= s.size() || s[i + 1] < '0' || s[i + 1] > '9'))
      s[i] = '1';
  }
  return s;
}

// A JFIF header without its thumbnail (density and version stay).
QByteArray jfifWithoutThumbnail(const QByteArray& s) {
  constexpr qsizetype kJfifPayload = 14;  // "JFIF\0", version, units, densities, thumbnail size
  const QByteArrayView p = payloadOf(s);
  if (p.size() < kJfifPayload) return s;
  QByteArray fixed = p.first(kJfifPayload).toByteArray();
  fixed[12] = 0;
  fixed[13] = 0;
  return segment(kApp0, fixed);
}

// The Adobe segment's colour transform set to YCbCr, which our encoder writes.
QByteArray adobeYCbCr(QByteArray s) {
  constexpr qsizetype kTransformAt = 4 + 11;  // marker, length, "Adobe", version, two flag words
  if (s.size() > kTransformAt) s[kTransformAt] = 1;
  return s;
}

}  // namespace

QByteArray JpegMetadata::exif() const {
  for (const QByteArray& s : segments)
    if (isExif(s)) return s;
  return {};
}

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

namespace {

// Loads an EXIF segment into libexif, keeping every tag as it is: none
// dropped for being unknown, none added or "fixed" by the library's reading
// of the standard. Null when the block holds no IFD 0.
std::unique_ptr<ExifData, ExifDataUnref> loadExif(const QByteArray& exifSegment, ExifMem* mem) {
  if (exifSegment.size() <= 4 + 6) return nullptr;
  std::unique_ptr<ExifData, ExifDataUnref> data(exif_data_new_mem(mem));
  if (!data) return nullptr;
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
  exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  const QByteArrayView payload = payloadOf(exifSegment);
  exif_data_load_data(data.get(), reinterpret_cast<const unsigned char*>(payload.data()),
                      static_cast<unsigned>(payload.size()));
  if (data->ifd[EXIF_IFD_0]->count == 0) return nullptr;
  return data;
}

// Every segment of `metadata` made true of the new picture, in order: the
// first EXIF block through `exif`, the XMP orientation normal, JFIF without
// its thumbnail, JFXX left out; an Adobe segment says YCbCr when the pixels
// were encoded afresh (`encodedAfresh`), and stays as it is otherwise.
QByteArray segmentsMadeTrue(const JpegMetadata& metadata, const std::function<QByteArray(const QByteArray&)>& exif,
                            bool encodedAfresh, bool* hadJfif) {
  QByteArray kept;
  bool exifDone = false;
  *hadJfif = false;
  for (const QByteArray& s : metadata.segments) {
    if (isExif(s) && !exifDone) {
      exifDone = true;
      kept += exif(s);
    } else if (isJfif(s)) {
      *hadJfif = true;
      kept += jfifWithoutThumbnail(s);
    } else if (isJfxx(s)) {
      // A thumbnail and nothing else: it would show the picture before the change.
    } else if (isXmp(s)) {
      kept += xmpUpright(s);
    } else if (isAdobe(s)) {
      kept += encodedAfresh ? adobeYCbCr(s) : s;
    } else {
      kept += s;
    }
  }
  return kept;
}

}  // namespace

QImage exifThumbnail(const QByteArray& exifSegment) {
  const std::unique_ptr<ExifMem, ExifMemUnref> mem(exif_mem_new_default());
  if (!mem) return {};
  const auto data = loadExif(exifSegment, mem.get());
  if (!data || !data->data || data->size == 0) return {};
  const auto decoded = image::jpeg::decode(std::span<const std::uint8_t>(data->data, data->size), 1);
  return decoded ? *decoded : QImage();
}

QByteArray exifFor(const QByteArray& exifSegment, QSize size, const QImage& thumbnailFrom) {
  const std::unique_ptr<ExifMem, ExifMemUnref> mem(exif_mem_new_default());
  if (!mem) return {};
  const auto data = loadExif(exifSegment, mem.get());
  if (!data) return {};

  setNumber(data.get(), EXIF_IFD_0, EXIF_TAG_ORIENTATION, 1);
  if (!size.isEmpty()) {
    setNumber(data.get(), EXIF_IFD_0, EXIF_TAG_IMAGE_WIDTH, size.width());
    setNumber(data.get(), EXIF_IFD_0, EXIF_TAG_IMAGE_LENGTH, size.height());
    setNumber(data.get(), EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION, size.width());
    setNumber(data.get(), EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION, size.height());
  }
  const bool hadThumbnail = data->data != nullptr || data->ifd[EXIF_IFD_1]->count > 0;
  dropThumbnail(data.get(), mem.get());
  QByteArray block;
  if (hadThumbnail && !thumbnailFrom.isNull() && putThumbnail(data.get(), mem.get(), thumbnailFrom))
    block = saved(data.get(), mem.get());
  if (block.isEmpty() || block.size() > kMaxPayload) {
    dropThumbnail(data.get(), mem.get());
    block = saved(data.get(), mem.get());
  }
  if (block.isEmpty() || block.size() > kMaxPayload) return {};
  return segment(kApp1, block);
}

QByteArray exifFor(const QByteArray& exifSegment, const QImage& picture) {
  return exifFor(exifSegment, picture.size(), picture);
}

QByteArray withMetadata(const QByteArray& encoded, const JpegMetadata& metadata, const QImage& picture) {
  if (metadata.isEmpty()) return encoded;
  const auto* b = reinterpret_cast<const std::uint8_t*>(encoded.constData());
  if (encoded.size() < 4 || b[0] != 0xFF || b[1] != kSoi) return encoded;
  // Our encoder starts with its JFIF header.
  qsizetype jfifEnd = 2;
  if (b[2] == 0xFF && b[3] == kApp0 && encoded.size() >= 6) {
    const qsizetype length = b[4] << 8 | b[5];
    if (2 + 2 + length <= encoded.size()) jfifEnd = 2 + 2 + length;
  }
  bool ownJfif = false;
  const QByteArray kept = segmentsMadeTrue(
      metadata, [&](const QByteArray& s) { return exifFor(s, picture); }, /*encodedAfresh=*/true, &ownJfif);
  QByteArray out;
  out.reserve(encoded.size() + kept.size());
  out.append(encoded.constData(), ownJfif ? 2 : jfifEnd).append(kept).append(encoded.constData() + jfifEnd,
                                                                             encoded.size() - jfifEnd);
  return out;
}

QByteArray withMetadataTurned(const QByteArray& turnedFile, const JpegMetadata& metadata, QSize size,
                              image::Turn turn) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(turnedFile.constData());
  if (turnedFile.size() < 4 || b[0] != 0xFF || b[1] != kSoi) return turnedFile;
  bool ownJfif = false;
  const QByteArray kept = segmentsMadeTrue(
      metadata,
      [&](const QByteArray& s) {
        // The old thumbnail shows the stored pixels: turned like them, it shows the new picture.
        return exifFor(s, size, image::turned(exifThumbnail(s), turn));
      },
      /*encodedAfresh=*/false, &ownJfif);
  QByteArray out;
  out.reserve(turnedFile.size() + kept.size());
  out.append(turnedFile.constData(), 2).append(kept).append(turnedFile.constData() + 2, turnedFile.size() - 2);
  return out;
}

}  // namespace lvx::viewer
