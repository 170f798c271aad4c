// Decodes with a decoder that rests on a library (libpng, libtiff, libjpeg),
// chosen by the first byte, through our glue: sizes, budgets, the TIFF
// scanline conversion. A decoded picture has the size its header announced.

#include "fuzz/fuzz_limits.h"
#include "platform/image/codec.h"
#include "platform/image/jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lvx;
  using image::Format;
  if (size < 1 || size > fuzz::kMaxInputBytes) return 0;
  static constexpr Format kFormats[] = {Format::Png, Format::Tiff, Format::Jpeg};
  const Format format = kFormats[data[0] % 3];
  const image::Codec* codec = image::codecFor(format);
  image::MemoryBytes source(std::span<const std::uint8_t>(data + 1, size - 1));
  const auto header = codec->header(source);
  if (!header) return 0;
  image::DecodeRequest request;
  request.maxPixels = fuzz::kMaxPixels;
  request.denominator = format == Format::Jpeg ? 1 << ((data[0] >> 2) % 4) : 1;
  const auto picture = codec->decode(source, request);
  if (!picture) return 0;
  fuzz::require(picture->width() == image::jpeg::scaledSize(header->width, request.denominator));
  fuzz::require(picture->height() == image::jpeg::scaledSize(header->height, request.denominator));
  fuzz::require(picture->format() == QImage::Format_RGB32 || picture->format() == QImage::Format_ARGB32);
  return 0;
}
