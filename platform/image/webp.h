#pragma once
// WebP: signature and header of our own (the three bitstream kinds: lossy
// "VP8 ", lossless "VP8L" and extended "VP8X"); Qt's image plugin decodes.

#include "platform/image/codec.h"

namespace lvx::image::webp {

// "RIFF", a size, "WEBP".
bool sniff(std::span<const std::uint8_t> bytes);
// The canvas size and 24 or 32 bits per pixel (32 when the picture says it
// has alpha) from the first chunk.
Outcome<HeaderInfo> readHeader(std::span<const std::uint8_t> bytes);

}  // namespace lvx::image::webp
