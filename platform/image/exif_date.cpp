/*
 * Finds when a photograph was taken from its EXIF dates without decoding any pixels. dateTaken
 * reads the file's head. A JPEG is walked segment by segment to its first APP1 segment carrying an
 * Exif block, whose TIFF structure goes to dateTakenFromTiff. A file starting with a TIFF byte
 * order is read up to 1 MiB and handed over whole. dateTakenFromTiff asks the EXIF sub-directory
 * first and the main directory last, and parses each date as local time.
 */
#include "platform/image/exif_date.h"

#include "platform/image/tiff.h"

#include <QDateTime>

namespace lvx::image {
namespace {

constexpr std::uint16_t kDateTime = 0x0132;
constexpr std::uint16_t kExifDirectory = 0x8769;
constexpr std::uint16_t kDateTimeOriginal = 0x9003;
constexpr std::uint16_t kDateTimeDigitized = 0x9004;
// A TIFF file's EXIF data lies near its start; a directory further on is not looked for.
constexpr std::size_t kTiffReadBytes = 1 << 20;
constexpr std::size_t kDateLength = 19;

// "YYYY:MM:DD HH:MM:SS", local time; nullopt for blanks and nonsense.
std::optional<std::int64_t> parseExifDate(std::span<const std::uint8_t> text) {
  // Shorter text cannot hold the fixed-width form; only the first 19 bytes are parsed, so a
  // trailing NUL or extra text is ignored.
  if (text.size() < kDateLength) return std::nullopt;
  const QString s = QString::fromLatin1(reinterpret_cast<const char*>(text.data()), kDateLength);
  const QDateTime when = QDateTime::fromString(s, QStringLiteral("yyyy:MM:dd HH:mm:ss"));
  // Blank or malformed text fails to parse, and a year before 1800 is taken as nonsense too.
  if (!when.isValid() || when.date().year() < 1800) return std::nullopt;
  return when.toSecsSinceEpoch();
}

std::optional<std::int64_t> dateOf(ByteSource& source, const tiff::Directory& d, std::uint16_t tag) {
  const auto text = d.asciiPrefix(source, tag, kDateLength);
  return text ? parseExifDate(*text) : std::nullopt;
}

// The TIFF structure of a JPEG file's first EXIF block, within the head.
std::span<const std::uint8_t> jpegExifBlock(std::span<const std::uint8_t> head) {
  ByteCursor c(head, ByteOrder::BigEndian);
  // Only a stream starting with the JPEG start marker is walked; the cursor then steps past those
  // two bytes.
  if (!c.matches({0xFF, 0xD8})) return {};
  c.skip(2);
  for (;;) {
    if (c.u8() != 0xFF) return {};
    std::uint8_t marker = c.u8();
    while (marker == 0xFF) marker = c.u8();
    // Scan data or the end of the image ends the search, since EXIF lies in the segments before
    // them.
    if (c.failed() || marker == 0xDA || marker == 0xD9) return {};
    const std::uint16_t length = c.u16();
    // The length counts its own two bytes, so a value below 2 is malformed.
    if (c.failed() || length < 2) return {};
    const std::size_t payload = c.position();
    if (marker == 0xE1) {
      // The segment is clipped to what the head holds, so an Exif block running past the head
      // gives only the part that was read.
      const ByteCursor block = c.at(payload, std::min<std::size_t>(length - 2, c.remaining()));
      // The TIFF structure follows the 6-byte tag: an APP1 of length 1000 gives a block of 998
      // bytes, so 992 bytes are returned, starting 6 bytes after the payload.
      if (block.matches({'E', 'x', 'i', 'f', 0, 0})) return head.subspan(payload + 6, block.size() - 6);
    }
    // A skip past the head's end fails and ends the walk, so an Exif block lying beyond kHeadBytes
    // is not found.
    if (!c.skip(length - 2)) return {};
  }
}

}  // namespace

std::optional<std::int64_t> dateTakenFromTiff(std::span<const std::uint8_t> tiff) {
  MemoryBytes source(tiff);
  const auto first = tiff::Directory::first(source);
  if (!first) return std::nullopt;
  // The first directory holds the EXIF sub-directory's offset; dates found there win over the main
  // DateTime.
  if (const auto exifAt = first->value(source, kExifDirectory)) {
    if (const auto exif = first->at(source, *exifAt)) {
      if (auto original = dateOf(source, *exif, kDateTimeOriginal)) return original;
      if (auto digitized = dateOf(source, *exif, kDateTimeDigitized)) return digitized;
    }
  }
  return dateOf(source, *first, kDateTime);
}

std::optional<std::int64_t> dateTaken(ByteSource& source) {
  const auto head = source.read(0, kHeadBytes);
  if (head.size() >= 2 && head[0] == 0xFF && head[1] == 0xD8) {
    const auto block = jpegExifBlock(head);
    return block.empty() ? std::nullopt : dateTakenFromTiff(block);
  }
  // "II" or "MM" is a TIFF byte order; the dates are read from the file itself rather than from an
  // embedded block.
  if (head.size() >= 4 && ((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M')))
    return dateTakenFromTiff(source.read(0, kTiffReadBytes));
  return std::nullopt;
}

std::optional<std::int64_t> dateTaken(const QString& path) {
  auto file = PictureFile::open(path);
  // A file that cannot be opened is treated as having no date.
  if (!file) return std::nullopt;
  return dateTaken(*file);
}

}  // namespace lvx::image
