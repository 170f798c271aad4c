#include "platform/image/metafile.h"
// Placeholder until the metafile support lands.
namespace lvx::image::metafile {
bool sniffWmf(std::span<const std::uint8_t>) { return false; }
bool sniffEmf(std::span<const std::uint8_t>) { return false; }
Outcome<Header> readHeader(std::span<const std::uint8_t>, Format) { return Outcome<Header>::failure("metafiles not available"); }
Outcome<QImage> render(const QString&, Format, int) { return Outcome<QImage>::failure("metafiles not available"); }
}  // namespace lvx::image::metafile
