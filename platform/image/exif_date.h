#pragma once
// When a photograph was taken, as its EXIF data says: DateTimeOriginal, else
// DateTimeDigitized, else the main directory's DateTime. Read from a JPEG
// file's first EXIF block or a TIFF file's directories, through the bounded
// reader; nothing is decoded.

#include "platform/image/byte_source.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

namespace lvx::image {

// Seconds since the epoch of the date taken (EXIF dates carry no time zone:
// they are read as local time); nullopt when the file has none or cannot be read.
std::optional<std::int64_t> dateTaken(ByteSource& source);
std::optional<std::int64_t> dateTaken(const QString& path);
// The same from an EXIF block's TIFF structure (after "Exif\0\0").
std::optional<std::int64_t> dateTakenFromTiff(std::span<const std::uint8_t> tiff);

}  // namespace lvx::image
