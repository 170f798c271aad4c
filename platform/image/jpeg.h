#pragma once
// JPEG through libjpeg-turbo: header queries with EXIF orientation, decoding
// at 1/1, 1/2, 1/4 or 1/8 scale, and encoding at a quality.

#include "platform/image/limits.h"
#include "platform/image/outcome.h"

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <span>

namespace lvx::image::jpeg {

struct Header {
  int width = 0;        // as stored, before orientation
  int height = 0;
  int orientation = 1;  // EXIF orientation 1..8 (1 when absent or invalid)
  int components = 0;
  // Upright sizes (width and height swapped for orientations 5 to 8).
  int uprightWidth() const { return orientation >= 5 ? height : width; }
  int uprightHeight() const { return orientation >= 5 ? width : height; }
};

bool sniff(std::span<const std::uint8_t> bytes);

// Reads the header (walking the markers up to the frame header). A buffer that
// ends before the frame header fails with needMoreData set, so the caller may
// retry with more of the file.
Outcome<Header> readHeader(std::span<const std::uint8_t> bytes, bool* needMoreData = nullptr);

// libjpeg's scaled output size: ceil(size / denominator).
constexpr int scaledSize(int size, int denominator) {
  return static_cast<int>((static_cast<std::int64_t>(size) + denominator - 1) / denominator);
}

// The largest reduction among 1/8, 1/4 and 1/2 whose result still covers the
// requested size (upright sizes), else 1 (full size).
int autoDenominator(int width, int height, int requestedWidth, int requestedHeight);

// Decodes at 1/denominator (1, 2, 4 or 8), upright, to Format_RGB32.
Outcome<QImage> decode(std::span<const std::uint8_t> bytes, int denominator,
                       std::int64_t maxPixels = kMaxPixels);

// Encodes Format_RGB32 / ARGB32 pixels (alpha dropped) at quality 0..100.
Outcome<QByteArray> encode(const QImage& image, int quality);

}  // namespace lvx::image::jpeg
