#pragma once
#include <cstdint>

namespace lvx::image {

// One pixel cap for every decoder: larger pictures are refused with a reason
// that names the cap. 150 megapixels covers stitched panoramas.
inline constexpr std::int64_t kMaxPixels = 150'000'000;
inline constexpr char kMaxPixelsText[] = "150 megapixels";

// True when width x height is positive and within `maxPixels` (no overflow).
constexpr bool pixelCountOk(std::int64_t width, std::int64_t height,
                            std::int64_t maxPixels = kMaxPixels) {
  return width > 0 && height > 0 && width <= maxPixels && height <= maxPixels &&
         width * height <= maxPixels;
}

}  // namespace lvx::image
