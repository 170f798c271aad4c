/*
 * Recognises PBM, PGM and PPM and reads their text header. After the two-byte magic, number()
 * reads the width, the height and, for grey and colour, the maximum sample, which sets the bits
 * per pixel.
 */
#include "platform/image/pnm.h"

#include <limits>
#include <optional>

namespace lvx::image::pnm {
namespace {

bool isSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The next decimal number after white space and comments; nullopt when there
// is none or it has more than 10 digits.
std::optional<std::int64_t> number(ByteCursor& c) {
  for (;;) {
    if (c.atEnd()) return std::nullopt;
    const std::uint8_t next = c.peek();
    if (next == '#') {
      while (!c.atEnd() && c.peek() != '\n' && c.peek() != '\r') c.skip(1);
    } else if (isSpace(next)) {
      c.skip(1);
    } else {
      break;
    }
  }
  std::int64_t value = 0;
  int digits = 0;
  while (!c.atEnd() && c.peek() >= '0' && c.peek() <= '9') {
    // Ten digits (at most 9,999,999,999) fit in int64; an eleventh rejects the number.
    if (++digits > 10) return std::nullopt;
    value = value * 10 + (c.u8() - '0');
  }
  // A non-digit where a number should start, such as a letter, gives nullopt.
  if (digits == 0) return std::nullopt;
  return value;
}

}  // namespace

bool sniff(std::span<const std::uint8_t> bytes) {
  const ByteCursor c(bytes);
  // At least three bytes are needed, so the separator after the digit is really there.
  return c.peek(0) == 'P' && c.peek(1) >= '1' && c.peek(1) <= '6' && c.has(3) && isSpace(c.peek(2));
}

Outcome<HeaderInfo> readHeader(std::span<const std::uint8_t> bytes) {
  using Result = Outcome<HeaderInfo>;
  ByteCursor c(bytes);
  if (!(c.peek(0) == 'P' && c.peek(1) >= '1' && c.peek(1) <= '6')) return Result::failure(QStringLiteral("Not a PNM file"));
  const char kind = static_cast<char>(c.peek(1));
  c.skip(2);
  const auto w = number(c);
  const auto h = w ? number(c) : std::nullopt;
  if (!w || !h) return Result::failure(QStringLiteral("The PNM header is malformed or truncated"));
  if (*w == 0 || *h == 0) return Result::failure(QStringLiteral("The PNM picture has no pixels"));
  // HeaderInfo stores ints, so larger sides are refused.
  if (*w > std::numeric_limits<int>::max() || *h > std::numeric_limits<int>::max())
    return Result::failure(refusedSizeText(Format::Pnm, *w, *h));
  int bits = 1;
  // P1 and P4 have no maximum-sample field and are 1 bit.
  if (kind != '1' && kind != '4') {
    // A missing maximum counts as 255. For example, P6 with 65535 gives 16 × 3 = 48 bits, and P5
    // with 255 gives 8.
    const int sample = number(c).value_or(255) > 255 ? 16 : 8;
    bits = (kind == '2' || kind == '5') ? sample : 3 * sample;
  }
  return Result::success(HeaderInfo{static_cast<int>(*w), static_cast<int>(*h), bits});
}

}  // namespace lvx::image::pnm
