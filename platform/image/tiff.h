#pragma once
// TIFF: signature, a directory reader of our own (also used for EXIF blocks),
// and decoding through libtiff straight to 8 bits per sample. Common layouts
// (grey, palette and RGB in strips, with or without alpha) are read a
// scanline at a time into the picture; others through libtiff's RGBA reader,
// one strip or tile at a time, within the memory budget.

#include "platform/image/codec.h"

#include <optional>
#include <vector>

namespace lvx::image::tiff {

bool sniff(std::span<const std::uint8_t> bytes);

// The first image file directory of a TIFF structure (classic or BigTIFF,
// either byte order) at the start of `source`.
class Directory {
 public:
  static Outcome<Directory> first(ByteSource& source);
  // The directory at `offset` of the same file (an EXIF sub-directory).
  Outcome<Directory> at(ByteSource& source, std::uint64_t offset) const;

  bool has(std::uint16_t tag) const { return find(tag) != nullptr; }
  // The number of values of a tag (0 when absent).
  std::uint64_t count(std::uint16_t tag) const;
  // Value `index` of a BYTE, SHORT, LONG or LONG8 tag, read from the entry or
  // where it points; nullopt when absent, of another type or unreadable.
  std::optional<std::uint64_t> value(ByteSource& source, std::uint16_t tag, std::uint64_t index = 0) const;
  // Value 0 of a SHORT tag stored in the entry itself, as EXIF orientation is.
  std::optional<std::uint16_t> inlineShort(std::uint16_t tag) const;
  // The first `length` bytes of an ASCII tag with at least that many values
  // stored outside the entry; nullopt when absent, shorter or unreadable.
  std::optional<std::span<const std::uint8_t>> asciiPrefix(ByteSource& source, std::uint16_t tag,
                                                          std::size_t length) const;

 private:
  struct Entry {
    std::uint16_t tag = 0;
    std::uint16_t type = 0;
    std::uint64_t count = 0;
    std::uint8_t field[8] = {};  // the values, or where they lie
  };
  const Entry* find(std::uint16_t tag) const;
  // Reads the entries of the directory at `offset`.
  Outcome<Directory> readAt(ByteSource& source, std::uint64_t offset) &&;

  std::vector<Entry> entries_;
  ByteOrder order_ = ByteOrder::LittleEndian;
  bool big_ = false;
};

// Size and bits per pixel of the first page.
Outcome<HeaderInfo> header(ByteSource& source);
// The first page as RGB32, or ARGB32 with alpha.
Outcome<QImage> decode(ByteSource& source, const DecodeRequest& request);

// The compression of the first page of an encoded TIFF file (0 when unknown).
int compressionOf(std::span<const std::uint8_t> bytes);

}  // namespace lvx::image::tiff
