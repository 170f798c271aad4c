#include "platform/image/pcx.h"

#include "platform/byte_cursor.h"

#include <QColor>
#include <QHash>
#include <algorithm>
#include <array>
#include <vector>

namespace lvx::image::pcx {
namespace {

// The 128-byte file header, as bytes (multi-byte fields are little-endian).
struct RawHeader {
  std::uint8_t manufacturer;  // always 0x0A
  std::uint8_t version;       // 0, 2, 3, 4 or 5
  std::uint8_t encoding;      // 1: run-length
  std::uint8_t bitsPerPixel;  // per plane
  std::uint8_t xMin[2], yMin[2], xMax[2], yMax[2];
  std::uint8_t hDpi[2], vDpi[2];
  std::uint8_t palette[48];   // 16 RGB entries
  std::uint8_t reserved;
  std::uint8_t planes;
  std::uint8_t bytesPerLine[2];  // per plane, may include padding
  std::uint8_t paletteInfo[2];
  std::uint8_t hScreen[2], vScreen[2];
  std::uint8_t filler[54];
};
static_assert(sizeof(RawHeader) == 128);

constexpr std::uint8_t kManufacturer = 0x0A;
constexpr std::uint8_t kRleEncoding = 1;
constexpr std::uint8_t kPaletteMarker = 0x0C;
constexpr std::size_t kTrailingPaletteSize = 1 + 256 * 3;
// Version 3 files carry no palette in the header: the default one applies.
constexpr std::uint8_t kVersionWithoutPalette = 3;

// The standard 16 EGA colours, used when the header palette is absent or blank.
constexpr std::array<QRgb, 16> kEgaPalette{
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA,
    0xFFAA5500, 0xFFAAAAAA, 0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF,
    0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF};

// Bits per pixel and planes we read: 1-bit in 1 to 4 planes (2 to 16 colours),
// 2- and 4-bit in one plane, 8-bit in 1 (palette), 3 (RGB) or 4 (RGBA) planes.
bool layoutSupported(int bitsPerPixel, int planes) {
  switch (bitsPerPixel) {
    case 1: return planes >= 1 && planes <= 4;
    case 2:
    case 4: return planes == 1;
    case 8: return planes == 1 || planes == 3 || planes == 4;
    default: return false;
  }
}

struct Parsed {
  RawHeader raw{};
  Header header;
};

// Checks the header; returns the reason it is refused, or nullptr.
const char* parse(std::span<const std::uint8_t> bytes, Parsed& out) {
  ByteCursor cursor(bytes);
  RawHeader& h = out.raw;
  if (!cursor.read(h)) return "The PCX header is truncated";
  if (h.manufacturer != kManufacturer) return "Not a PCX file";
  if (h.version == 1 || h.version > 5) return "Unknown PCX version";
  if (h.encoding != kRleEncoding) return "Unsupported PCX encoding";
  if (!layoutSupported(h.bitsPerPixel, h.planes)) return "Unsupported PCX pixel layout";
  const int xMin = le16(h.xMin), yMin = le16(h.yMin);
  const int xMax = le16(h.xMax), yMax = le16(h.yMax);
  if (xMax < xMin || yMax < yMin) return "The PCX picture has no pixels";
  Header& r = out.header;
  r.width = xMax - xMin + 1;
  r.height = yMax - yMin + 1;
  r.bitsPerPixel = h.bitsPerPixel;
  r.planes = h.planes;
  r.bytesPerLine = le16(h.bytesPerLine);
  const int needed = (r.width * r.bitsPerPixel + 7) / 8;  // at most 65536 bytes
  if (r.bytesPerLine < needed) return "The PCX line length is too short for the picture width";
  return nullptr;
}

QString sizeRefusal(const Header& h, std::int64_t maxPixels) {
  const QString cap = maxPixels == kMaxPixels ? QString::fromLatin1(kMaxPixelsText)
                                              : QStringLiteral("%1 pixels").arg(maxPixels);
  return QStringLiteral("The PCX picture of %1 x %2 pixels is larger than %3")
      .arg(h.width)
      .arg(h.height)
      .arg(cap);
}

// Colours for indexed pictures of up to 16 colours: the header palette, unless
// the file has none (version 3) or it is blank (every entry alike), where
// two-colour pictures are black and white and others take the EGA colours.
std::array<QRgb, 16> smallPalette(const RawHeader& h, int colours) {
  std::array<QRgb, 16> pal{};
  bool blank = true;
  for (int i = 0; i < 16; ++i) {
    pal[i] = qRgb(h.palette[3 * i], h.palette[3 * i + 1], h.palette[3 * i + 2]);
    if (i < colours && pal[i] != pal[0]) blank = false;
  }
  if (h.version == kVersionWithoutPalette || blank) {
    pal = kEgaPalette;
    if (colours == 2) pal[1] = kEgaPalette[15];
  }
  return pal;
}

// The 256-colour palette that follows the pixel data of 8-bit pictures; a
// grey ramp when it is missing (file too short or no marker).
std::array<QRgb, 256> trailingPalette(std::span<const std::uint8_t> bytes) {
  std::array<QRgb, 256> pal{};
  if (bytes.size() >= sizeof(RawHeader) + kTrailingPaletteSize) {
    ByteCursor cursor(bytes.subspan(bytes.size() - kTrailingPaletteSize));
    if (cursor.u8() == kPaletteMarker) {
      const auto rgb = cursor.take(256 * 3);
      for (int i = 0; i < 256; ++i) pal[i] = qRgb(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
      return pal;
    }
  }
  for (int i = 0; i < 256; ++i) pal[i] = qRgb(i, i, i);
  return pal;
}

// Run-length decoding of one scan line (all its planes) at a time. A run may
// continue into the next line, so the unfinished part is carried over.
class RleReader {
 public:
  explicit RleReader(ByteCursor& cursor) : cursor_(cursor) {}

  // Fills `line`; false when the data ends first.
  bool readLine(std::span<std::uint8_t> line) {
    std::size_t i = 0;
    while (i < line.size()) {
      if (runLeft_ > 0) {
        const std::size_t n = std::min<std::size_t>(runLeft_, line.size() - i);
        std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(i), n, runValue_);
        runLeft_ -= n;
        i += n;
        continue;
      }
      const std::uint8_t b = cursor_.u8();
      if ((b & 0xC0) == 0xC0) {
        // NOTE: a count of zero is legal and writes nothing; the loop still
        // advances because two bytes were consumed.
        runLeft_ = b & 0x3F;
        runValue_ = cursor_.u8();
      } else {
        line[i++] = b;
      }
      if (cursor_.failed()) return false;
    }
    return true;
  }

 private:
  ByteCursor& cursor_;
  std::size_t runLeft_ = 0;
  std::uint8_t runValue_ = 0;
};

}  // namespace

bool sniff(std::span<const std::uint8_t> bytes) {
  Parsed p;
  return parse(bytes, p) == nullptr;
}

Outcome<Header> readHeader(std::span<const std::uint8_t> bytes) {
  Parsed p;
  if (const char* why = parse(bytes, p)) return Outcome<Header>::failure(QString::fromLatin1(why));
  return Outcome<Header>::success(p.header);
}

Outcome<QImage> decode(std::span<const std::uint8_t> bytes, std::int64_t maxPixels, Interrupt* interrupt) {
  using Result = Outcome<QImage>;
  Parsed p;
  if (const char* why = parse(bytes, p)) return Result::failure(QString::fromLatin1(why));
  const Header& h = p.header;
  if (!pixelCountOk(h.width, h.height, maxPixels)) return Result::refused(sizeRefusal(h, maxPixels));

  const std::size_t bpl = static_cast<std::size_t>(h.bytesPerLine);
  const std::size_t lineBytes = bpl * static_cast<std::size_t>(h.planes);  // <= 4 x 65535
  ByteCursor cursor(bytes);
  cursor.skip(sizeof(RawHeader));
  // No input byte yields more than 63 output bytes: refuse data that cannot
  // possibly fill the picture before allocating it.
  const std::uint64_t total = static_cast<std::uint64_t>(lineBytes) * static_cast<std::uint64_t>(h.height);
  if (static_cast<std::uint64_t>(cursor.remaining()) * 63 < total)
    return Result::failure(QStringLiteral("The PCX pixel data is truncated"));

  const bool alpha = h.bitsPerPixel == 8 && h.planes == 4;
  QImage image(h.width, h.height, QImage::Format_ARGB32);
  if (image.isNull()) return Result::failure(QStringLiteral("Not enough memory for the PCX picture"));

  std::array<QRgb, 256> bigPalette{};
  std::array<QRgb, 16> palette{};
  const bool indexed8 = h.bitsPerPixel == 8 && h.planes == 1;
  if (indexed8) bigPalette = trailingPalette(bytes);
  if (h.bitsPerPixel < 8) palette = smallPalette(p.raw, 1 << (h.bitsPerPixel * h.planes));

  std::vector<std::uint8_t> line(lineBytes);
  std::vector<std::uint8_t> indexes(h.bitsPerPixel < 8 ? static_cast<std::size_t>(h.width) : 0);
  RleReader rle(cursor);
  bool anyAlpha = false;
  for (int y = 0; y < h.height; ++y) {
    if (shouldStop(interrupt)) return Result::interrupted();
    if (!rle.readLine(line)) return Result::failure(QStringLiteral("The PCX pixel data is truncated"));
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    const std::uint8_t* plane0 = line.data();
    if (indexed8) {
      for (int x = 0; x < h.width; ++x) out[x] = bigPalette[plane0[x]];
    } else if (h.bitsPerPixel == 8) {
      const std::uint8_t* g = plane0 + bpl;
      const std::uint8_t* b = g + bpl;
      for (int x = 0; x < h.width; ++x) {
        const int a = alpha ? b[bpl + x] : 0xFF;
        anyAlpha |= a != 0;
        out[x] = qRgba(plane0[x], g[x], b[x], a);
      }
    } else {
      // Bit-packed, most significant bits first: each plane contributes
      // bitsPerPixel bits of the colour index, plane 0 the lowest.
      const int bits = h.bitsPerPixel;
      const int mask = (1 << bits) - 1;
      std::fill(indexes.begin(), indexes.end(), 0);
      for (int k = 0; k < h.planes; ++k) {
        const std::uint8_t* src = plane0 + static_cast<std::size_t>(k) * bpl;
        int x = 0;
        for (std::size_t i = 0; x < h.width; ++i) {
          const int v = src[i];
          for (int shift = 8 - bits; shift >= 0 && x < h.width; shift -= bits)
            indexes[static_cast<std::size_t>(x++)] |= static_cast<std::uint8_t>(((v >> shift) & mask) << (k * bits));
        }
      }
      for (int x = 0; x < h.width; ++x) out[x] = palette[indexes[static_cast<std::size_t>(x)]];
    }
  }

  // NOTE: a fourth plane that is zero throughout is an unused channel, not a
  // fully transparent picture.
  if (!alpha || !anyAlpha) {
    if (alpha) {
      for (int y = 0; y < h.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < h.width; ++x) row[x] |= 0xFF000000u;
      }
    }
    image.reinterpretAsFormat(QImage::Format_RGB32);
  }
  return Result::success(std::move(image));
}

namespace {

// Run-length encodes one plane line into a buffer with room for twice its
// length: runs of up to 63; a lone byte that looks like a run marker (0xC0 and
// above) is written as a run of one. Returns the end of what was written.
char* encodeLine(std::span<const std::uint8_t> line, char* out) {
  std::size_t i = 0;
  while (i < line.size()) {
    const std::uint8_t v = line[i];
    std::size_t run = 1;
    while (i + run < line.size() && run < 63 && line[i + run] == v) ++run;
    if (run > 1 || v >= 0xC0) *out++ = static_cast<char>(0xC0 | run);
    *out++ = static_cast<char>(v);
    i += run;
  }
  return out;
}

void putLe16(QByteArray& out, int offset, int value) {
  out[offset] = static_cast<char>(value & 0xFF);
  out[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

}  // namespace

Outcome<QByteArray> encode(const QImage& source) {
  using Result = Outcome<QByteArray>;
  if (source.isNull()) return Result::failure(QStringLiteral("There is no picture to save"));
  if (source.width() > 65534 || source.height() > 65535)
    return Result::failure(QStringLiteral("The picture is too large for PCX"));
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  const int w = image.width(), h = image.height();

  // Pictures of up to 256 colours are written with a palette, others as RGB.
  QHash<QRgb, int> indexOf;
  std::vector<QRgb> colours;
  for (int y = 0; y < h && colours.size() <= 256; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w && colours.size() <= 256; ++x) {
      const QRgb c = row[x] | 0xFF000000u;  // alpha is dropped
      if (!indexOf.contains(c)) {
        indexOf.insert(c, static_cast<int>(colours.size()));
        colours.push_back(c);
      }
    }
  }
  const bool paletted = colours.size() <= 256;
  const int planes = paletted ? 1 : 3;
  const int bpl = (w + 1) & ~1;  // even, as readers expect

  // Sized for the worst case (every byte a run of one), then cut to what was written.
  QByteArray out(static_cast<qsizetype>(sizeof(RawHeader)) + qsizetype{h} * planes * bpl * 2, '\0');
  out[0] = static_cast<char>(kManufacturer);
  out[1] = 5;
  out[2] = static_cast<char>(kRleEncoding);
  out[3] = 8;
  putLe16(out, 8, w - 1);
  putLe16(out, 10, h - 1);
  putLe16(out, 12, 72);
  putLe16(out, 14, 72);
  out[65] = static_cast<char>(planes);
  putLe16(out, 66, bpl);
  putLe16(out, 68, 1);  // colour

  std::vector<std::uint8_t> line(static_cast<std::size_t>(bpl), 0);
  char* at = out.data() + sizeof(RawHeader);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int k = 0; k < planes; ++k) {
      if (paletted) {
        for (int x = 0; x < w; ++x) line[x] = static_cast<std::uint8_t>(indexOf.value(row[x] | 0xFF000000u));
      } else {
        const int shift = 16 - 8 * k;  // red, green, blue
        for (int x = 0; x < w; ++x) line[x] = static_cast<std::uint8_t>(row[x] >> shift);
      }
      at = encodeLine(line, at);
    }
  }
  out.truncate(at - out.constData());
  if (paletted) {
    out.append(static_cast<char>(kPaletteMarker));
    for (int i = 0; i < 256; ++i) {
      const QRgb c = i < static_cast<int>(colours.size()) ? colours[i] : 0;
      out.append(static_cast<char>(qRed(c)));
      out.append(static_cast<char>(qGreen(c)));
      out.append(static_cast<char>(qBlue(c)));
    }
  }
  return Result::success(std::move(out));
}

}  // namespace lvx::image::pcx
