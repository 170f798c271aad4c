// Any bytes through format recognition and every header reader of the format
// table (which read where a header points: icon entries, TIFF directories,
// JPEG segments).

#include "fuzz/fuzz_limits.h"
#include "platform/image/codec.h"
#include "platform/image/jpeg.h"
#include "platform/image/pcx.h"
#include "platform/image/tga.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lvx;
  using image::Format;
  if (size > fuzz::kMaxInputBytes) return 0;
  const std::span<const std::uint8_t> bytes(data, size);
  for (Format hint : {Format::Unknown, Format::Tga, Format::Pcx, Format::Jpeg}) {
    const Format found = image::sniff(bytes, hint);
    fuzz::require(static_cast<int>(found) >= 0 && !image::formatName(found).isEmpty());
  }
  fuzz::require(image::pcx::sniff(bytes) == static_cast<bool>(image::pcx::readHeader(bytes)));
  fuzz::require(image::tga::sniff(bytes) == static_cast<bool>(image::tga::readHeader(bytes)));
  bool needMoreData = false;
  (void)image::jpeg::readHeader(bytes, &needMoreData);
  for (const image::Codec& codec : image::codecs()) {
    image::MemoryBytes source(bytes);
    const auto header = codec.header(source);
    if (header) fuzz::require(header->width > 0 && header->height > 0 && header->bitsPerPixel >= 0);
  }
  return 0;
}
