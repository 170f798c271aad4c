#include "platform/image/pcx.h"
// Placeholder until the codec lands.
namespace lvx::image::pcx {
bool sniff(std::span<const std::uint8_t>) { return false; }
Outcome<Header> readHeader(std::span<const std::uint8_t>) { return Outcome<Header>::failure("PCX not available"); }
Outcome<QImage> decode(std::span<const std::uint8_t>, std::int64_t) { return Outcome<QImage>::failure("PCX not available"); }
Outcome<QByteArray> encode(const QImage&) { return Outcome<QByteArray>::failure("PCX not available"); }
}  // namespace lvx::image::pcx
