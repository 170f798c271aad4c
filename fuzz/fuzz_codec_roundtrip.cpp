// Decodes with one of our decoders (chosen by the first byte), then writes the
// picture with both of our encoders and reads it back: the pixels must survive
// (PCX keeps colour only).

#include "fuzz/fuzz_limits.h"
#include "platform/image/pcx.h"
#include "platform/image/tga.h"

#include <QImage>

namespace {

std::span<const std::uint8_t> asSpan(const QByteArray& b) {
  return {reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::size_t>(b.size())};
}

bool samePixels(const QImage& a, const QImage& b, bool withAlpha) {
  if (a.size() != b.size()) return false;
  const QImage x = a.convertToFormat(QImage::Format_ARGB32);
  const QImage y = b.convertToFormat(QImage::Format_ARGB32);
  const QRgb mask = withAlpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
  for (int row = 0; row < x.height(); ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = 0; col < x.width(); ++col)
      if (((p[col] ^ q[col]) & mask) != 0) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lvx;
  if (size < 1 || size > fuzz::kMaxInputBytes) return 0;
  const std::span<const std::uint8_t> bytes(data + 1, size - 1);
  const auto decoded = (data[0] & 1) ? image::tga::decode(bytes, fuzz::kMaxPixels)
                                     : image::pcx::decode(bytes, fuzz::kMaxPixels);
  // A PCX line of 65536 pixels cannot be written back with an even length.
  if (!decoded || decoded->width() > 65534) return 0;

  const auto asTga = image::tga::encode(*decoded);
  fuzz::require(static_cast<bool>(asTga));
  const auto fromTga = image::tga::decode(asSpan(*asTga), fuzz::kMaxPixels);
  fuzz::require(static_cast<bool>(fromTga));
  fuzz::require(fromTga->format() == decoded->format());
  fuzz::require(samePixels(*fromTga, *decoded, true));

  const auto asPcx = image::pcx::encode(*decoded);
  fuzz::require(static_cast<bool>(asPcx));
  const auto fromPcx = image::pcx::decode(asSpan(*asPcx), fuzz::kMaxPixels);
  fuzz::require(static_cast<bool>(fromPcx));
  fuzz::require(fromPcx->format() == QImage::Format_RGB32);
  fuzz::require(samePixels(*fromPcx, *decoded, false));
  return 0;
}
