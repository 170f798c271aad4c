#include "platform/image/webp.h"

#include <algorithm>
#include <string_view>

namespace lvx::image::webp {
namespace {

using Result = Outcome<HeaderInfo>;

Result damaged(const char* why) {
  return Result::failure(QStringLiteral("The WebP file is damaged: %1").arg(QLatin1String(why)));
}

std::uint32_t u24le(ByteCursor& c) {
  const std::uint32_t lo = c.u16le();
  return lo | (std::uint32_t(c.u8()) << 16);
}

}  // namespace

bool sniff(std::span<const std::uint8_t> bytes) {
  const ByteCursor c(bytes);
  return c.matches({'R', 'I', 'F', 'F'}) && c.from(8).matches({'W', 'E', 'B', 'P'});
}

Outcome<HeaderInfo> readHeader(std::span<const std::uint8_t> bytes) {
  if (!sniff(bytes)) return Result::failure(QStringLiteral("Not a WebP file"));
  ByteCursor c = ByteCursor(bytes).from(12);
  const auto fourcc = c.take(4);
  const std::uint32_t chunkSize = c.u32le();
  if (c.failed()) return damaged("no first chunk");
  const std::string_view kind(reinterpret_cast<const char*>(fourcc.data()), 4);
  ByteCursor data = c.at(c.position(), std::min<std::size_t>(chunkSize, c.remaining()));

  HeaderInfo h;
  if (kind == "VP8 ") {
    // Frame tag (3 bytes), start code, then 14-bit width and height (the top
    // two bits of each are a scaling hint).
    data.skip(3);
    if (!data.matches({0x9D, 0x01, 0x2A})) return damaged("no lossy frame start code");
    data.skip(3);
    h.width = data.u16le() & 0x3FFF;
    h.height = data.u16le() & 0x3FFF;
    h.bitsPerPixel = 24;
  } else if (kind == "VP8L") {
    if (data.u8() != 0x2F) return damaged("no lossless signature");
    const std::uint32_t bits = data.u32le();
    h.width = int(bits & 0x3FFF) + 1;
    h.height = int((bits >> 14) & 0x3FFF) + 1;
    h.bitsPerPixel = (bits >> 28) & 1 ? 32 : 24;
  } else if (kind == "VP8X") {
    const std::uint8_t flags = data.u8();
    data.skip(3);
    h.width = int(u24le(data)) + 1;
    h.height = int(u24le(data)) + 1;
    h.bitsPerPixel = flags & 0x10 ? 32 : 24;
  } else {
    return damaged("unknown first chunk");
  }
  if (data.failed()) return damaged("short first chunk");
  if (h.width <= 0 || h.height <= 0) return damaged("zero width or height");
  return Result::success(h);
}

std::int64_t workingBytes(ByteSource& source, const HeaderInfo& header) {
  const std::int64_t pixels = std::int64_t(header.width) * header.height;
  std::int64_t bytes = static_cast<std::int64_t>(source.size());
  bool lossless = false, alpha = false, animated = false;
  // The chunks' headers only, a bounded number of them: an extended file
  // names its kind in the chunk of its picture, after the colour profile.
  std::uint64_t offset = 12;
  for (int chunk = 0; chunk < 16 && offset + 8 <= source.size(); ++chunk) {
    ByteCursor c(source.read(offset, 9));
    const auto fourcc = c.take(4);
    const std::uint32_t size = c.u32le();
    if (c.failed()) break;
    const std::string_view kind(reinterpret_cast<const char*>(fourcc.data()), 4);
    if (kind == "VP8X") animated = (c.u8() & 0x02) != 0;
    if (kind == "ALPH") alpha = true;
    if (kind == "ANIM" || kind == "ANMF") animated = true;
    if (kind == "VP8L") lossless = true;
    if (kind == "VP8 " || kind == "VP8L" || animated) break;
    offset += 8 + std::uint64_t(size) + (size & 1);
  }
  // libwebp decodes a lossless picture into a whole buffer of its own (and
  // an alpha plane into one of a byte per pixel); a frame of an animation may
  // be lossless, and is laid on a canvas of the picture's size.
  if (animated) return bytes + 8 * pixels;
  if (lossless) bytes += 4 * pixels;
  if (alpha) bytes += 2 * pixels;
  return bytes;
}

}  // namespace lvx::image::webp
