#pragma once
// Metafile headers, parsed without any library: shared by the image layer
// (picture sizes) and the metafile helper (where the picture frame lies), so
// both agree on the size a metafile is drawn at. Every read goes through the
// bounded cursor.

#include "platform/byte_cursor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace lvx::image::metafile {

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
  ByteCursor c = ByteCursor(b).from(at);
  const std::uint32_t type = c.u16le(), words = c.u16le(), version = c.u16le();
  return !c.failed() && (type == 1 || type == 2) && words == 9 && (version == 0x0100 || version == 0x0300);
}

inline bool isPlaceableWmf(std::span<const std::uint8_t> b) {
  ByteCursor c(b);
  const std::uint32_t key = c.u32le();
  return !c.failed() && key == kPlaceableKey;
}

inline bool isWmf(std::span<const std::uint8_t> b) { return isPlaceableWmf(b) || isWmfHeaderAt(b, 0); }

// Record 1 (EMR_HEADER) with the " EMF" signature and a plausible size.
inline bool isEmf(std::span<const std::uint8_t> b) {
  ByteCursor c(b);
  const std::uint32_t type = c.u32le(), size = c.u32le();
  c.skip(32);
  const std::uint32_t signature = c.u32le();
  return !c.failed() && type == 1 && size >= kEmfHeaderMinSize && signature == kEmfSignature;
}

struct PixelSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
  bool ok() const { return width > 0 && height > 0; }
};

// The size a WMF picture is drawn at; not ok() when the header is malformed.
inline PixelSize wmfPixelSize(std::span<const std::uint8_t> b) {
  if (isPlaceableWmf(b)) {
    if (b.size() < kPlaceableSize || !isWmfHeaderAt(b, kPlaceableSize)) return {};
    ByteCursor c = ByteCursor(b).from(6);
    const std::int64_t left = c.s16le(), top = c.s16le(), right = c.s16le(), bottom = c.s16le();
    const std::int64_t unitsPerInch = c.u16le();
    if (c.failed() || unitsPerInch == 0) return {};
    auto toPixels = [&](std::int64_t units) {
      return (std::llabs(units) * kWmfDotsPerInch + unitsPerInch / 2) / unitsPerInch;
    };
    return {toPixels(right - left), toPixels(bottom - top)};
  }
  if (!isWmfHeaderAt(b, 0)) return {};
  // Walk the first records for META_SETWINDOWEXT (0x020C: height, width).
  ByteCursor c(b);
  c.seek(kWmfHeaderSize);
  for (int i = 0; i < kWmfRecordsSearched && c.has(6); ++i) {
    const std::size_t at = c.position();
    const std::uint64_t words = c.u32le();
    const std::uint32_t function = c.u16le();
    if (function == 0 || words < 3) break;  // end of file, or a malformed record
    if (function == 0x020C && words >= 5 && c.has(4)) {
      std::int64_t h = std::llabs(static_cast<long long>(c.s16le()));
      std::int64_t w = std::llabs(static_cast<long long>(c.s16le()));
      if (w == 0 || h == 0) break;
      const std::int64_t longest = w > h ? w : h;
      if (longest > kWmfMaxDefaultSide) {
        w = w * kWmfMaxDefaultSide / longest;
        h = h * kWmfMaxDefaultSide / longest;
      }
      return {w > 0 ? w : 1, h > 0 ? h : 1};
    }
    if (words > (b.size() - at) / 2) break;
    c.seek(at + static_cast<std::size_t>(words) * 2);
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
  EmfGeometry g;
  if (!isEmf(b) || b.size() < kEmfHeaderMinSize) return g;
  ByteCursor c(b);
  c.seek(8);
  g.boundsLeft = c.s32le();
  g.boundsTop = c.s32le();
  g.boundsRight = c.s32le();
  g.boundsBottom = c.s32le();
  g.frameLeft = c.s32le();
  g.frameTop = c.s32le();
  g.frameRight = c.s32le();
  g.frameBottom = c.s32le();
  c.seek(72);
  g.devicePixelsX = c.s32le();
  g.devicePixelsY = c.s32le();
  g.deviceMillimetresX = c.s32le();
  g.deviceMillimetresY = c.s32le();
  g.valid = !c.failed();
  return g;
}

}  // namespace lvx::image::metafile
