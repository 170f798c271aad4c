#include "platform/image/exif_date.h"

#include <QDateTime>

namespace lvx::image {
namespace {

constexpr std::uint16_t kDateTime = 0x0132;
constexpr std::uint16_t kExifDirectory = 0x8769;
constexpr std::uint16_t kDateTimeOriginal = 0x9003;
constexpr std::uint16_t kDateTimeDigitized = 0x9004;
constexpr std::uint16_t kAscii = 2;
constexpr std::uint16_t kLong = 4;
constexpr std::size_t kMaxEntries = 1000;
// A TIFF file's EXIF data lies near its start; a directory further on is not looked for.
constexpr std::size_t kTiffReadBytes = 1 << 20;

// "YYYY:MM:DD HH:MM:SS", local time; nullopt for blanks and nonsense.
std::optional<std::int64_t> parseExifDate(std::span<const std::uint8_t> text) {
  if (text.size() < 19) return std::nullopt;
  const QString s = QString::fromLatin1(reinterpret_cast<const char*>(text.data()), 19);
  const QDateTime when = QDateTime::fromString(s, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
  if (!when.isValid() || when.date().year() < 1800) return std::nullopt;
  return when.toSecsSinceEpoch();
}

class TiffWalk {
 public:
  explicit TiffWalk(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::optional<std::int64_t> dateTaken() {
    ByteCursor c(bytes_);
    if (c.matches({'I', 'I'})) {
      c.setByteOrder(ByteOrder::LittleEndian);
    } else if (c.matches({'M', 'M'})) {
      c.setByteOrder(ByteOrder::BigEndian);
    } else {
      return std::nullopt;
    }
    order_ = c.byteOrder();
    c.skip(2);
    if (c.u16() != 42) return std::nullopt;
    const std::uint32_t first = c.u32();
    if (c.failed()) return std::nullopt;

    std::optional<std::int64_t> main, original, digitized;
    std::optional<std::uint32_t> exif;
    walk(first, [&](std::uint16_t tag, ByteCursor& entry) {
      if (tag == kDateTime) main = ascii(entry);
      if (tag == kExifDirectory) exif = longValue(entry);
    });
    if (exif && *exif != first) {
      walk(*exif, [&](std::uint16_t tag, ByteCursor& entry) {
        if (tag == kDateTimeOriginal) original = ascii(entry);
        if (tag == kDateTimeDigitized) digitized = ascii(entry);
      });
    }
    if (original) return original;
    if (digitized) return digitized;
    return main;
  }

 private:
  // Calls `visit` with a cursor at each 12-byte entry's type field.
  template <class Visit>
  void walk(std::uint32_t offset, Visit visit) {
    ByteCursor c(bytes_, order_);
    if (!c.seek(offset)) return;
    const std::uint16_t count = c.u16();
    if (c.failed() || count > kMaxEntries) return;
    for (std::uint16_t i = 0; i < count; ++i) {
      ByteCursor entry = c.at(c.position(), 12);
      if (!c.skip(12)) return;
      const std::uint16_t tag = entry.u16();
      visit(tag, entry);
    }
  }

  std::optional<std::int64_t> ascii(ByteCursor entry) const {
    if (entry.u16() != kAscii) return std::nullopt;
    const std::uint32_t count = entry.u32();
    if (entry.failed() || count < 19) return std::nullopt;  // too short for a date (and never inline)
    const std::uint32_t at = entry.u32();
    const ByteCursor text = ByteCursor(bytes_, order_).at(at, 19);
    if (text.failed()) return std::nullopt;
    ByteCursor t = text;
    return parseExifDate(t.take(19));
  }

  std::optional<std::uint32_t> longValue(ByteCursor entry) const {
    const std::uint16_t type = entry.u16();
    const std::uint32_t count = entry.u32();
    const std::uint32_t value = entry.u32();
    if (entry.failed() || type != kLong || count != 1) return std::nullopt;
    return value;
  }

  std::span<const std::uint8_t> bytes_;
  ByteOrder order_ = ByteOrder::LittleEndian;
};

// The TIFF structure of a JPEG file's first EXIF block, within the head.
std::span<const std::uint8_t> jpegExifBlock(std::span<const std::uint8_t> head) {
  ByteCursor c(head, ByteOrder::BigEndian);
  if (!c.matches({0xFF, 0xD8})) return {};
  c.skip(2);
  for (;;) {
    if (c.u8() != 0xFF) return {};
    std::uint8_t marker = c.u8();
    while (marker == 0xFF) marker = c.u8();
    if (c.failed() || marker == 0xDA || marker == 0xD9) return {};
    const std::uint16_t length = c.u16();
    if (c.failed() || length < 2) return {};
    const std::size_t payload = c.position();
    if (marker == 0xE1) {
      const ByteCursor block = c.at(payload, std::min<std::size_t>(length - 2, c.remaining()));
      if (block.matches({'E', 'x', 'i', 'f', 0, 0})) return head.subspan(payload + 6, block.size() - 6);
    }
    if (!c.skip(length - 2)) return {};
  }
}

}  // namespace

std::optional<std::int64_t> dateTakenFromTiff(std::span<const std::uint8_t> tiff) { return TiffWalk(tiff).dateTaken(); }

std::optional<std::int64_t> dateTaken(ByteSource& source) {
  const auto head = source.read(0, kHeadBytes);
  if (head.size() >= 2 && head[0] == 0xFF && head[1] == 0xD8) {
    const auto block = jpegExifBlock(head);
    return block.empty() ? std::nullopt : dateTakenFromTiff(block);
  }
  if (head.size() >= 4 && ((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M')))
    return dateTakenFromTiff(source.read(0, kTiffReadBytes));
  return std::nullopt;
}

std::optional<std::int64_t> dateTaken(const QString& path) {
  auto file = PictureFile::open(path);
  if (!file) return std::nullopt;
  return dateTaken(*file);
}

}  // namespace lvx::image
