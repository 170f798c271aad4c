#pragma once
// GIF: signature and logical screen of our own; Qt's plugin decodes the first
// frame, and libvips writes (gif_writer.h).

#include "platform/image/codec.h"

namespace lvx::image::gif {

bool sniff(std::span<const std::uint8_t> bytes);
// The logical screen (the size every frame is drawn on) and the colour
// table's bits per pixel (8 without a global table).
Outcome<HeaderInfo> readHeader(std::span<const std::uint8_t> bytes);

}  // namespace lvx::image::gif
