/*
 * Recognises the GIF87a and GIF89a signatures, then reads the logical screen's size and the colour
 * depth from the bytes that follow them.
 */
#include "platform/image/gif.h"

namespace lvx::image::gif {

bool sniff(std::span<const std::uint8_t> bytes) {
  const ByteCursor c(bytes);
  return c.matches({'G', 'I', 'F', '8', '7', 'a'}) || c.matches({'G', 'I', 'F', '8', '9', 'a'});
}

Outcome<HeaderInfo> readHeader(std::span<const std::uint8_t> bytes) {
  using Result = Outcome<HeaderInfo>;
  if (!sniff(bytes)) return Result::failure(QStringLiteral("Not a GIF file"));
  ByteCursor c(bytes);
  c.skip(6);
  const int width = c.u16le(), height = c.u16le();
  const std::uint8_t packed = c.u8();
  if (c.failed()) return Result::failure(QStringLiteral("The GIF header is truncated"));
  if (width == 0 || height == 0) return Result::failure(QStringLiteral("The GIF picture has no pixels"));
  // The packed byte's top bit marks a global colour table whose low three bits give bits minus
  // one: 0xF7 gives 8, 0x80 gives 1.
  return Result::success(HeaderInfo{width, height, (packed & 0x80) ? (packed & 7) + 1 : 8});
}

}  // namespace lvx::image::gif
