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

// Memory a decode takes beside the picture itself: the whole file (the
// reader holds it), a lossless picture's own pixel buffer, an alpha plane,
// and for an animation the canvas the frames are laid on.
std::int64_t workingBytes(ByteSource& source, const HeaderInfo& header);

}  // namespace lvx::image::webp
