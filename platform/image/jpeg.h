#pragma once
// JPEG through libjpeg-turbo: header queries with EXIF orientation, decoding
// at 1/1, 1/2, 1/4 or 1/8 scale within a memory budget, and encoding at a
// quality.

#include "platform/image/codec.h"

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
  // Grey is 8 bits per pixel; colour, CMYK and YCCK are shown as true colour.
  int bitsPerPixel() const { return components == 1 ? 8 : 24; }
};

bool sniff(std::span<const std::uint8_t> bytes);

// Walks the markers up to the frame header, reading each segment where it
// lies (only an EXIF block is read whole). Bytes that end before the frame
// header fail with needMoreData set.
Outcome<Header> readHeader(ByteSource& source, bool* needMoreData = nullptr);
Outcome<Header> readHeader(std::span<const std::uint8_t> bytes, bool* needMoreData = nullptr);
// The row of the format table: upright size and bits per pixel.
Outcome<HeaderInfo> header(ByteSource& source);

// libjpeg's scaled output size: ceil(size / denominator).
constexpr int scaledSize(int size, int denominator) {
  return static_cast<int>((static_cast<std::int64_t>(size) + denominator - 1) / denominator);
}

// The largest reduction among 1/8, 1/4 and 1/2 whose result still covers the
// requested size (upright sizes), else 1 (full size).
int autoDenominator(int width, int height, int requestedWidth, int requestedHeight);

// A progressive file may hold any number of scans, each a pass over the
// whole picture; real encoders write a dozen or two. More are refused.
inline constexpr int kMaxScans = 100;

// Decodes at 1/denominator (1, 2, 4 or 8), upright, to Format_RGB32. Refused
// (Outcome::refused): a decoded size above maxPixels, a file of more than
// kMaxScans scans, and a picture that would need more than `budget` bytes
// (default: decodeBudget of its size) for the file, the decoder's
// whole-picture buffers (progressive files) and the result. `interrupt` is
// asked between scanline batches and, in multi-scan files, as the scans are
// read.
Outcome<QImage> decode(std::span<const std::uint8_t> bytes, int denominator, std::int64_t maxPixels = kMaxPixels,
                       std::int64_t budget = -1, Interrupt* interrupt = nullptr);
// The row of the format table: reads the whole file, then decodes.
Outcome<QImage> decode(ByteSource& source, const DecodeRequest& request);

// Encodes Format_RGB32 / ARGB32 pixels at quality 0..100; a picture with
// alpha is laid on white first.
Outcome<QByteArray> encode(const QImage& image, int quality);

}  // namespace lvx::image::jpeg
