#include "platform/image/tga.h"
// Placeholder until the codec lands.
namespace lvx::image::tga {
bool sniff(std::span<const std::uint8_t>) { return false; }
Outcome<Header> readHeader(std::span<const std::uint8_t>) { return Outcome<Header>::failure("TGA not available"); }
Outcome<QImage> decode(std::span<const std::uint8_t>, std::int64_t) { return Outcome<QImage>::failure("TGA not available"); }
Outcome<QByteArray> encode(const QImage&) { return Outcome<QByteArray>::failure("TGA not available"); }
}  // namespace lvx::image::tga
