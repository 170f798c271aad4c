/*
 * Recognises BMP files and reads their info header's width, height and bits per pixel. Every read
 * goes through ByteCursor, so a short file only sets its failed flag. sniff and readHeader both
 * check the "BM" signature and a known info header size; readHeader then hands the info header to
 * readInfoHeader, which also accepts a doubled height for icons.
 */
#include "platform/image/bmp.h"

#include <limits>

namespace lvx::image::bmp {
namespace {

// The info header sizes some BMP variant uses: 12 (OS/2 1.x core), 16 and 64
// (OS/2 2.x), 40, 52, 56, 108 and 124 (Windows).
bool knownInfoSize(std::uint32_t size) {
  switch (size) {
    case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124: return true;
    default: return false;
  }
}

}  // namespace

bool sniff(std::span<const std::uint8_t> bytes) {
  ByteCursor c(bytes);
  if (!c.matches({'B', 'M'})) return false;
  c.skip(14);
  const std::uint32_t infoSize = c.u32le();
  // A cursor that ran out before the size field has failed, so a short file is not taken for a
  // BMP.
  return !c.failed() && knownInfoSize(infoSize);
}

Outcome<HeaderInfo> readInfoHeader(ByteCursor c, Format format, bool heightIsDoubled) {
  using Result = Outcome<HeaderInfo>;
  const QString truncated = QStringLiteral("The %1 header is truncated").arg(formatName(format));
  const std::uint32_t infoSize = c.u32le();
  if (c.failed()) return Result::failure(truncated);
  std::int64_t w = 0, h = 0;
  int bits = 0;
  if (infoSize == 12) {
    // 16-bit unsigned sizes in the OS/2 1.x core header.
    w = c.u16le();
    h = c.u16le();
    c.skip(2);  // planes
    bits = c.u16le();
  } else {
    if (infoSize < 16) return Result::failure(QStringLiteral("Unsupported %1 header").arg(formatName(format)));
    w = c.s32le();
    h = c.s32le();
    c.skip(2);
    bits = c.u16le();
    if (h < 0) h = -h;  // top-down; -INT32_MIN fits in 64 bits
  }
  if (c.failed()) return Result::failure(truncated);
  if (heightIsDoubled) h /= 2;  // the colours and the mask
  // An icon height of 1 halves to 0 and is refused here as well.
  if (w <= 0 || h <= 0) return Result::failure(QStringLiteral("The %1 picture has no pixels").arg(formatName(format)));
  // Sizes are held in 64 bits, so too large a size is refused instead of wrapping: a height of
  // -2147483648 becomes 2147483648 and fails here. The 16-bit core sizes never reach this.
  if (w > std::numeric_limits<int>::max() || h > std::numeric_limits<int>::max())
    return Result::failure(refusedSizeText(format, w, h));
  return Result::success(HeaderInfo{static_cast<int>(w), static_cast<int>(h), bits});
}

Outcome<HeaderInfo> readHeader(std::span<const std::uint8_t> bytes) {
  using Result = Outcome<HeaderInfo>;
  ByteCursor c(bytes);
  if (!c.matches({'B', 'M'})) return Result::failure(QStringLiteral("Not a BMP file"));
  const ByteCursor info = c.from(14);
  ByteCursor peek = info;
  const std::uint32_t infoSize = peek.u32le();
  if (peek.failed()) return Result::failure(QStringLiteral("The BMP header is truncated"));
  // All listed sizes but 12 are at least 16, so readInfoHeader's own size test always passes after
  // this one.
  if (!knownInfoSize(infoSize)) return Result::failure(QStringLiteral("Unsupported BMP header size %1").arg(infoSize));
  return readInfoHeader(info, Format::Bmp, false);
}

}  // namespace lvx::image::bmp
