#include "platform/image/format.h"

#include <array>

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

Format sniff(std::span<const std::uint8_t> b, Format extensionFormat) {
  auto starts = [&](std::initializer_list<int> sig) {
    if (b.size() < sig.size()) return false;
    std::size_t i = 0;
    for (int c : sig) {
      if (c >= 0 && b[i] != static_cast<std::uint8_t>(c)) return false;
      ++i;
    }
    return true;
  };
  if (starts({0xFF, 0xD8, 0xFF})) return Format::Jpeg;
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return Format::Png;
  if (starts({'G', 'I', 'F', '8'})) return Format::Gif;
  if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42})) return Format::Tiff;
  if (starts({'B', 'M'})) return Format::Bmp;
  if (starts({0, 0, 1, 0})) return Format::Ico;
  if (starts({0, 0, 2, 0})) return Format::Cur;
  if (starts({0x0A}) && b.size() >= 4 && b[1] <= 5 && b[2] <= 1) return Format::Pcx;
  if (starts({0xD7, 0xCD, 0xC6, 0x9A}) || starts({1, 0, 9, 0}) || starts({2, 0, 9, 0}))
    return Format::Wmf;
  if (starts({1, 0, 0, 0}) && b.size() >= 44 && b[40] == ' ' && b[41] == 'E' && b[42] == 'M' &&
      b[43] == 'F')
    return Format::Emf;
  if (b.size() >= 2 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6') return Format::Pnm;
  if (extensionFormat == Format::Tga && b.size() >= 18) return Format::Tga;
  return Format::Unknown;
}

}  // namespace lvx::image
