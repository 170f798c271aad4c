#include "platform/image/jpeg.h"
// Placeholder until the codec lands.
namespace lvx::image::jpeg {
bool sniff(std::span<const std::uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }
Outcome<Header> readHeader(std::span<const std::uint8_t>, bool*) { return Outcome<Header>::failure("JPEG not available"); }
int autoDenominator(int, int, int, int) { return 1; }
Outcome<QImage> decode(std::span<const std::uint8_t>, int, std::int64_t) { return Outcome<QImage>::failure("JPEG not available"); }
Outcome<QByteArray> encode(const QImage&, int) { return Outcome<QByteArray>::failure("JPEG not available"); }
}  // namespace lvx::image::jpeg
