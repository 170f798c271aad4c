#pragma once
// BMP: signature and info header of our own; Qt's plugin decodes and encodes.

#include "platform/image/codec.h"

namespace lvx::image::bmp {

bool sniff(std::span<const std::uint8_t> bytes);
Outcome<HeaderInfo> readHeader(std::span<const std::uint8_t> bytes);

// The size and bits per pixel of a BMP info header (also inside icons, where
// the height counts the colours and the mask: heightIsDoubled).
Outcome<HeaderInfo> readInfoHeader(ByteCursor info, Format format, bool heightIsDoubled);

}  // namespace lvx::image::bmp
