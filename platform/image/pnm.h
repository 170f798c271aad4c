#pragma once
// PBM, PGM and PPM: signature and header of our own; Qt's plugin decodes and
// encodes (the variant follows the extension).

#include "platform/image/codec.h"

namespace lvx::image::pnm {

// "P1" to "P6" followed by white space.
bool sniff(std::span<const std::uint8_t> bytes);
// Width and height as decimal numbers separated by white space and "#"
// comments; black and white is 1 bit, grey 8 and colour 24 (16 and 48 with a
// maximum sample above 255).
Outcome<HeaderInfo> readHeader(std::span<const std::uint8_t> bytes);

}  // namespace lvx::image::pnm
