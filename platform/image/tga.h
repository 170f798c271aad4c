#pragma once
// Targa: grey, colour-mapped and true-colour, raw and RLE, any origin. Our own
// codec. TGA has no signature: sniff() only checks that the header is plausible.

#include "platform/image/interrupt.h"
#include "platform/image/limits.h"
#include "platform/image/outcome.h"

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <span>

namespace lvx::image::tga {

struct Header {
  int width = 0;
  int height = 0;
  int imageType = 0;    // 1, 2, 3, 9, 10, 11
  int pixelDepth = 0;   // bits per pixel
  bool hasAlpha = false;
};

// True when the first 18 bytes form a header we can read (type, colour-map
// fields, depth and a non-zero size all consistent).
bool sniff(std::span<const std::uint8_t> bytes);
// The header's fields; fails with the reason when sniff() would be false.
Outcome<Header> readHeader(std::span<const std::uint8_t> bytes);
// The whole picture, upright (RGB32, or ARGB32 when the attribute bits declare
// alpha and some pixel is not fully transparent), or the reason it is refused:
// over maxPixels, data cut short, or a colour index outside the colour map.
Outcome<QImage> decode(std::span<const std::uint8_t> bytes, std::int64_t maxPixels = kMaxPixels,
                       Interrupt* interrupt = nullptr);
// 24-bit, or 32-bit when the picture has alpha; RLE-compressed.
Outcome<QByteArray> encode(const QImage& image);

}  // namespace lvx::image::tga
