#pragma once
// PCX (ZSoft): 1, 2, 4 and 8 bits per pixel in 1 to 4 planes, RLE. Our own codec.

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

bool sniff(std::span<const std::uint8_t> bytes);
Outcome<Header> readHeader(std::span<const std::uint8_t> bytes);
Outcome<QImage> decode(std::span<const std::uint8_t> bytes, std::int64_t maxPixels = kMaxPixels);
// 24-bit (3 planes) for colour pictures; alpha is dropped.
Outcome<QByteArray> encode(const QImage& image);

}  // namespace lvx::image::pcx
