#pragma once
// PNG: header and signature of our own, decoding through libpng straight to
// 8 bits per sample, a row at a time into the picture (no 16-bit copy of it).

#include "platform/image/codec.h"

namespace lvx::image::png {

bool sniff(std::span<const std::uint8_t> bytes);
// Signature and IHDR chunk: size and bits per pixel.
Outcome<HeaderInfo> readHeader(std::span<const std::uint8_t> bytes);
Outcome<HeaderInfo> header(ByteSource& source);
// The whole picture as RGB32, or ARGB32 with an alpha channel or a
// transparent colour; 16-bit samples are scaled to 8 bits.
Outcome<QImage> decode(ByteSource& source, const DecodeRequest& request);

}  // namespace lvx::image::png
