#pragma once
#include <algorithm>
#include <cstdint>

namespace lvx::image {

// One pixel cap for every decoder, held against the size actually decoded:
// larger pictures are refused with a reason that names the cap. 150
// megapixels covers stitched panoramas.
inline constexpr std::int64_t kMaxPixels = 150'000'000;
inline constexpr char kMaxPixelsText[] = "150 megapixels";

// True when width x height is positive and within `maxPixels` (no overflow).
constexpr bool pixelCountOk(std::int64_t width, std::int64_t height,
                            std::int64_t maxPixels = kMaxPixels) {
  return width > 0 && height > 0 && width <= maxPixels && height <= maxPixels &&
         width * height <= maxPixels;
}

// Memory one decode may take: the picture at 4 bytes per pixel (its size in
// the work image) plus working memory, and never more than a ceiling that
// keeps the whole program below 800 MB whatever the file. Decoders that need
// more (a progressive JPEG's coefficients, a file read whole, one huge TIFF
// strip) refuse the picture instead.
inline constexpr std::int64_t kDecodeWorkingBytes = 64'000'000;
inline constexpr std::int64_t kDecodeCeilingBytes = 700'000'000;

// The budget for a picture of width x height at full size.
constexpr std::int64_t decodeBudget(std::int64_t width, std::int64_t height) {
  if (!pixelCountOk(width, height)) return kDecodeCeilingBytes;
  return std::min(width * height * 4 + kDecodeWorkingBytes, kDecodeCeilingBytes);
}

// Qt's image readers refuse allocations above their own limit (in MiB): set
// to what the cap needs at 4 bytes per pixel, so a reader that would decode
// into a deeper format (16 bits per sample) is refused instead of taking
// twice the memory.
inline constexpr int kQtAllocationLimitMiB = static_cast<int>((kMaxPixels * 4 + (1 << 20) - 1) >> 20);

}  // namespace lvx::image
