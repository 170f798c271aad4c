#pragma once
// Metafile headers, parsed without any library: shared by the image layer
// (picture sizes) and the metafile helper (where the picture frame lies), so
// both agree on the size a metafile is drawn at. Every read is bounded.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace lvx::image::metafile {

namespace detail {

inline bool has(std::span<const std::uint8_t> b, std::size_t at, std::size_t n) {
  return at <= b.size() && n <= b.size() - at;
}
inline std::uint32_t u16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}
inline std::int32_t s16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int16_t>(u16(b, at));
}
inline std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline std::int32_t s32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::int32_t>(u32(b, at));
}

}  // namespace detail

inline constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7u;
inline constexpr std::size_t kPlaceableSize = 22;
inline constexpr std::size_t kWmfHeaderSize = 18;  // 9 words
inline constexpr std::uint32_t kEmfSignature = 0x464D4520u;  // " EMF"
inline constexpr std::size_t kEmfHeaderMinSize = 88;

// Placeable WMF pictures are measured at 72 dots per inch, the customary
// resolution for metafiles without a device.
inline constexpr int kWmfDotsPerInch = 72;
// Plain WMF pictures carry no physical size: their window extent (when the
// first records set one) gives the proportions, scaled to fit this side; a
// picture without one is drawn as a square of this side.
inline constexpr int kWmfDefaultSide = 512;
inline constexpr int kWmfMaxDefaultSide = 1024;
// How many records a plain WMF is searched for its window extent.
inline constexpr int kWmfRecordsSearched = 256;

// The standard WMF header: type 1 (memory) or 2 (disk), 9 words long,
// version 1.0 or 3.0.
inline bool isWmfHeaderAt(std::span<const std::uint8_t> b, std::size_t at) {
  using namespace detail;
  if (!has(b, at, 6)) return false;
  const std::uint32_t type = u16(b, at), words = u16(b, at + 2), version = u16(b, at + 4);
  return (type == 1 || type == 2) && words == 9 && (version == 0x0100 || version == 0x0300);
}

inline bool isPlaceableWmf(std::span<const std::uint8_t> b) {
  return detail::has(b, 0, 4) && detail::u32(b, 0) == kPlaceableKey;
}

inline bool isWmf(std::span<const std::uint8_t> b) { return isPlaceableWmf(b) || isWmfHeaderAt(b, 0); }

// Record 1 (EMR_HEADER) with the " EMF" signature and a plausible size.
inline bool isEmf(std::span<const std::uint8_t> b) {
  using namespace detail;
  return has(b, 0, 44) && u32(b, 0) == 1 && u32(b, 4) >= kEmfHeaderMinSize && u32(b, 40) == kEmfSignature;
}

struct PixelSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
  bool ok() const { return width > 0 && height > 0; }
};

// The size a WMF picture is drawn at; not ok() when the header is malformed.
inline PixelSize wmfPixelSize(std::span<const std::uint8_t> b) {
  using namespace detail;
  if (isPlaceableWmf(b)) {
    if (!has(b, 0, kPlaceableSize) || !isWmfHeaderAt(b, kPlaceableSize)) return {};
    const std::int64_t left = s16(b, 6), top = s16(b, 8), right = s16(b, 10), bottom = s16(b, 12);
    const std::int64_t unitsPerInch = u16(b, 14);
    if (unitsPerInch == 0) return {};
    auto toPixels = [&](std::int64_t units) {
      return (std::llabs(units) * kWmfDotsPerInch + unitsPerInch / 2) / unitsPerInch;
    };
    return {toPixels(right - left), toPixels(bottom - top)};
  }
  if (!isWmfHeaderAt(b, 0)) return {};
  // Walk the first records for META_SETWINDOWEXT (0x020C: height, width).
  std::size_t at = kWmfHeaderSize;
  for (int i = 0; i < kWmfRecordsSearched && has(b, at, 6); ++i) {
    const std::uint64_t words = u32(b, at);
    const std::uint32_t function = u16(b, at + 4);
    if (function == 0 || words < 3) break;  // end of file, or a malformed record
    if (function == 0x020C && words >= 5 && has(b, at, 10)) {
      std::int64_t h = std::llabs(static_cast<long long>(s16(b, at + 6)));
      std::int64_t w = std::llabs(static_cast<long long>(s16(b, at + 8)));
      if (w == 0 || h == 0) break;
      const std::int64_t longest = w > h ? w : h;
      if (longest > kWmfMaxDefaultSide) {
        w = w * kWmfMaxDefaultSide / longest;
        h = h * kWmfMaxDefaultSide / longest;
      }
      return {w > 0 ? w : 1, h > 0 ? h : 1};
    }
    if (words > (b.size() - at) / 2) break;
    at += static_cast<std::size_t>(words) * 2;
  }
  return {kWmfDefaultSide, kWmfDefaultSide};
}

// The parts of an EMF header that place the picture.
struct EmfGeometry {
  std::int64_t boundsLeft = 0, boundsTop = 0, boundsRight = 0, boundsBottom = 0;  // device pixels
  std::int64_t frameLeft = 0, frameTop = 0, frameRight = 0, frameBottom = 0;      // 0.01 mm
  std::int64_t devicePixelsX = 0, devicePixelsY = 0;  // the reference device's size
  std::int64_t deviceMillimetresX = 0, deviceMillimetresY = 0;
  bool valid = false;

  // Device pixels per 0.01 mm, from the reference device (96 dpi without one).
  double pixelsPerFrameUnitX() const {
    return devicePixelsX > 0 && deviceMillimetresX > 0 ? double(devicePixelsX) / (deviceMillimetresX * 100.0)
                                                       : 96.0 / 2540.0;
  }
  double pixelsPerFrameUnitY() const {
    return devicePixelsY > 0 && deviceMillimetresY > 0 ? double(devicePixelsY) / (deviceMillimetresY * 100.0)
                                                       : 96.0 / 2540.0;
  }
  bool frameUsable() const { return frameRight > frameLeft && frameBottom > frameTop; }

  // The size the picture is drawn at: its bounds, or its frame when the
  // bounds are empty.
  PixelSize pixelSize() const {
    if (boundsRight > boundsLeft && boundsBottom > boundsTop)
      return {boundsRight - boundsLeft, boundsBottom - boundsTop};
    if (!frameUsable()) return {};
    return {static_cast<std::int64_t>((frameRight - frameLeft) * pixelsPerFrameUnitX() + 0.5),
            static_cast<std::int64_t>((frameBottom - frameTop) * pixelsPerFrameUnitY() + 0.5)};
  }
};

inline EmfGeometry emfGeometry(std::span<const std::uint8_t> b) {
  using namespace detail;
  EmfGeometry g;
  if (!isEmf(b) || !has(b, 0, kEmfHeaderMinSize)) return g;
  g.boundsLeft = s32(b, 8);
  g.boundsTop = s32(b, 12);
  g.boundsRight = s32(b, 16);
  g.boundsBottom = s32(b, 20);
  g.frameLeft = s32(b, 24);
  g.frameTop = s32(b, 28);
  g.frameRight = s32(b, 32);
  g.frameBottom = s32(b, 36);
  g.devicePixelsX = s32(b, 72);
  g.devicePixelsY = s32(b, 76);
  g.deviceMillimetresX = s32(b, 80);
  g.deviceMillimetresY = s32(b, 84);
  g.valid = true;
  return g;
}

}  // namespace lvx::image::metafile
