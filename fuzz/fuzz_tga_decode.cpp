// Any bytes through the TGA reader: header, sniffing and decoding must agree
// and never read out of bounds.

#include "fuzz/fuzz_limits.h"
#include "platform/image/tga.h"

#include <QImage>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lvx;
  if (size > fuzz::kMaxInputBytes) return 0;
  const std::span<const std::uint8_t> bytes(data, size);
  const auto header = image::tga::readHeader(bytes);
  fuzz::require(image::tga::sniff(bytes) == static_cast<bool>(header));
  const auto decoded = image::tga::decode(bytes, fuzz::kMaxPixels);
  if (!decoded) {
    fuzz::require(!decoded.error.isEmpty());
    return 0;
  }
  fuzz::require(static_cast<bool>(header));
  fuzz::require(decoded->width() == header->width && decoded->height() == header->height);
  fuzz::require(decoded->format() == (decoded->hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32));
  fuzz::require(!decoded->hasAlphaChannel() || header->hasAlpha);
  return 0;
}
