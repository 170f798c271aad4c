#pragma once
// PCX (ZSoft): 1, 2, 4 and 8 bits per pixel in 1 to 4 planes, RLE. Our own codec.

#include "platform/image/interrupt.h"
#include "platform/image/limits.h"
#include "platform/image/outcome.h"

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <span>

namespace lvx::image::pcx {

struct Header {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 0;
  int planes = 0;
  int bytesPerLine = 0;
};

// True when the bytes start with a whole, plausible 128-byte header (RLE only).
bool sniff(std::span<const std::uint8_t> bytes);
// The header's size and layout; fails with the reason when sniff() would be false.
Outcome<Header> readHeader(std::span<const std::uint8_t> bytes);
// The whole picture (RGB32, or ARGB32 for 4 planes with alpha), or the reason it
// is refused: over maxPixels, or pixel data cut short. A missing 256-colour
// palette gives grey; a blank 16-colour header palette the default colours.
Outcome<QImage> decode(std::span<const std::uint8_t> bytes, std::int64_t maxPixels = kMaxPixels,
                       Interrupt* interrupt = nullptr);
// 24-bit (3 planes) for colour pictures; alpha is dropped.
// Pictures of at most 256 colours are written as 8-bit with a palette.
Outcome<QByteArray> encode(const QImage& image);

}  // namespace lvx::image::pcx
