#pragma once
// ICO and CUR: the icon directory of our own; Qt's plugin decodes the first
// image.

#include "platform/image/codec.h"

namespace lvx::image::icon {

// The 6-byte directory header: reserved 0, type 1 (icon) or 2 (cursor) and a
// count of images that is not zero.
bool sniffIco(std::span<const std::uint8_t> bytes);
bool sniffCur(std::span<const std::uint8_t> bytes);

// The first image of the directory, the one decoded: its own header (PNG or
// BMP info header) when it can be read, else the directory entry (where 0
// stands for 256).
Outcome<HeaderInfo> header(ByteSource& source, Format format);

}  // namespace lvx::image::icon
