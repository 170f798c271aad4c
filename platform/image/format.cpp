#include "platform/image/format.h"

#include "platform/image/metafile.h"
#include "platform/image/pcx.h"
#include "platform/image/tga.h"

#include <array>
#include <initializer_list>

namespace lvx::image {
namespace {

struct ExtensionEntry {
  const char* extension;
  Format format;
};

// Extensions whose decoder the image layer chooses.
constexpr std::array kReadExtensions{
    ExtensionEntry{".jpg", Format::Jpeg},   ExtensionEntry{".jpeg", Format::Jpeg},
    ExtensionEntry{".jpe", Format::Jpeg},   ExtensionEntry{".png", Format::Png},
    ExtensionEntry{".tif", Format::Tiff},   ExtensionEntry{".tiff", Format::Tiff},
    ExtensionEntry{".pcx", Format::Pcx},    ExtensionEntry{".gif", Format::Gif},
    ExtensionEntry{".wmf", Format::Wmf},    ExtensionEntry{".emf", Format::Emf},
    ExtensionEntry{".bmp", Format::Bmp},    ExtensionEntry{".dib", Format::Bmp},
    ExtensionEntry{".rle", Format::Bmp},    ExtensionEntry{".cur", Format::Cur},
    ExtensionEntry{".ico", Format::Ico},    ExtensionEntry{".tga", Format::Tga},
    ExtensionEntry{".targa", Format::Tga},  ExtensionEntry{".vda", Format::Tga},
    ExtensionEntry{".icb", Format::Tga},    ExtensionEntry{".vst", Format::Tga},
    ExtensionEntry{".win", Format::Tga},    ExtensionEntry{".pxm", Format::Pnm},
    ExtensionEntry{".ppm", Format::Pnm},    ExtensionEntry{".pgm", Format::Pnm},
    ExtensionEntry{".pbm", Format::Pnm},
};

// Extensions the writer-by-extension knows.
constexpr std::array kWriteExtensions{
    ExtensionEntry{".jpg", Format::Jpeg}, ExtensionEntry{".jpeg", Format::Jpeg},
    ExtensionEntry{".pcx", Format::Pcx},  ExtensionEntry{".gif", Format::Gif},
    ExtensionEntry{".tif", Format::Tiff}, ExtensionEntry{".tiff", Format::Tiff},
    ExtensionEntry{".png", Format::Png},  ExtensionEntry{".bmp", Format::Bmp},
    ExtensionEntry{".tga", Format::Tga},  ExtensionEntry{".pxm", Format::Pnm},
    ExtensionEntry{".pbm", Format::Pnm},  ExtensionEntry{".pgm", Format::Pnm},
    ExtensionEntry{".ppm", Format::Pnm},
};

template <std::size_t N>
Format lookup(const std::array<ExtensionEntry, N>& table, QStringView extension) {
  for (const ExtensionEntry& e : table) {
    if (extension.compare(QLatin1String(e.extension), Qt::CaseInsensitive) == 0) return e.format;
  }
  return Format::Unknown;
}

}  // namespace

Format formatForExtension(QStringView extension) { return lookup(kReadExtensions, extension); }

Format writeFormatForExtension(QStringView extension) { return lookup(kWriteExtensions, extension); }

QString formatName(Format format) {
  switch (format) {
    case Format::Unknown: return QStringLiteral("unknown");
    case Format::Tiff: return QStringLiteral("TIFF");
    case Format::Gif: return QStringLiteral("GIF");
    case Format::Jpeg: return QStringLiteral("JPEG");
    case Format::Pcx: return QStringLiteral("PCX");
    case Format::Bmp: return QStringLiteral("BMP");
    case Format::Ico: return QStringLiteral("ICO");
    case Format::Cur: return QStringLiteral("CUR");
    case Format::Png: return QStringLiteral("PNG");
    case Format::Wmf: return QStringLiteral("WMF");
    case Format::Emf: return QStringLiteral("EMF");
    case Format::Tga: return QStringLiteral("TGA");
    case Format::Pnm: return QStringLiteral("PNM");
  }
  return QStringLiteral("unknown");
}

namespace {

bool startsWith(std::span<const std::uint8_t> b, std::initializer_list<std::uint8_t> sig) {
  if (b.size() < sig.size()) return false;
  std::size_t i = 0;
  for (std::uint8_t c : sig) {
    if (b[i++] != c) return false;
  }
  return true;
}

std::uint16_t le16At(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t le32At(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

// "BM" followed by an info header of a size some BMP variant uses: 12 (OS/2
// 1.x core), 16 and 64 (OS/2 2.x), 40, 52, 56, 108 and 124 (Windows).
bool isBmp(std::span<const std::uint8_t> b) {
  if (b.size() < 18 || b[0] != 'B' || b[1] != 'M') return false;
  switch (le32At(b, 14)) {
    case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124: return true;
    default: return false;
  }
}

// ICO and CUR share a 6-byte directory header: reserved 0, type 1 (icon) or
// 2 (cursor), and a count of images that must not be zero.
Format iconType(std::span<const std::uint8_t> b) {
  if (b.size() < 6 || le16At(b, 0) != 0 || le16At(b, 4) == 0) return Format::Unknown;
  switch (le16At(b, 2)) {
    case 1: return Format::Ico;
    case 2: return Format::Cur;
    default: return Format::Unknown;
  }
}

// Classic TIFF (42) or BigTIFF (43), in either byte order.
bool isTiff(std::span<const std::uint8_t> b) {
  return startsWith(b, {'I', 'I', 42, 0}) || startsWith(b, {'M', 'M', 0, 42}) ||
         startsWith(b, {'I', 'I', 43, 0}) || startsWith(b, {'M', 'M', 0, 43});
}

// "P1" to "P6" followed by white space.
bool isPnm(std::span<const std::uint8_t> b) {
  if (b.size() < 3 || b[0] != 'P' || b[1] < '1' || b[1] > '6') return false;
  const std::uint8_t c = b[2];
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

Format sniff(std::span<const std::uint8_t> b, Format extensionFormat) {
  if (startsWith(b, {0xFF, 0xD8, 0xFF})) return Format::Jpeg;
  if (startsWith(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return Format::Png;
  if (startsWith(b, {'G', 'I', 'F', '8', '7', 'a'}) || startsWith(b, {'G', 'I', 'F', '8', '9', 'a'}))
    return Format::Gif;
  if (isTiff(b)) return Format::Tiff;
  if (isBmp(b)) return Format::Bmp;
  if (metafile::sniffWmf(b)) return Format::Wmf;
  if (metafile::sniffEmf(b)) return Format::Emf;
  if (isPnm(b)) return Format::Pnm;
  // NOTE: TGA has no signature, so a plausible header counts only when the
  // extension already says TGA. It is asked before the weak signatures of
  // ICO, CUR and PCX, which some TGA headers happen to match (a true-colour
  // header with a colour-map length reads as a cursor directory; a 10-byte
  // image ID as a PCX manufacturer byte).
  if (extensionFormat == Format::Tga && tga::sniff(b)) return Format::Tga;
  if (const Format icon = iconType(b); icon != Format::Unknown) return icon;
  if (pcx::sniff(b)) return Format::Pcx;
  return Format::Unknown;
}

}  // namespace lvx::image
