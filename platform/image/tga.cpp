#include "platform/image/tga.h"

#include "platform/byte_cursor.h"

#include <QColor>
#include <algorithm>
#include <vector>

namespace lvx::image::tga {
namespace {

// The 18-byte file header, as bytes (multi-byte fields are little-endian).
struct RawHeader {
  std::uint8_t idLength;
  std::uint8_t colorMapType;  // 0 none, 1 present
  std::uint8_t imageType;
  std::uint8_t mapFirst[2];   // index of the first colour-map entry
  std::uint8_t mapLength[2];  // number of entries
  std::uint8_t mapEntryBits;  // 15, 16, 24 or 32 (8: grey entries)
  std::uint8_t xOrigin[2], yOrigin[2];
  std::uint8_t width[2], height[2];
  std::uint8_t pixelDepth;
  std::uint8_t descriptor;  // bits 0-3 attribute (alpha) bits, 4 right-to-left, 5 top-down
};
static_assert(sizeof(RawHeader) == 18);

enum Kind { Mapped = 1, TrueColour = 2, Grey = 3 };
constexpr int kRleFlag = 8;
constexpr int kDescriptorAlphaBits = 0x0F;
constexpr int kDescriptorRightToLeft = 0x10;
constexpr int kDescriptorTopDown = 0x20;
constexpr int kDescriptorInterleave = 0xC0;

struct Parsed {
  RawHeader raw{};
  Header header;
  Kind kind = TrueColour;
  bool rle = false;
  bool hasMap = false;
  int mapFirst = 0;
  int mapLength = 0;
  int mapEntryBits = 0;
};

bool mapEntryBitsOk(int bits) { return bits == 8 || bits == 15 || bits == 16 || bits == 24 || bits == 32; }

// Checks the header; returns the reason it is refused, or nullptr.
const char* parse(std::span<const std::uint8_t> bytes, Parsed& out) {
  ByteCursor cursor(bytes);
  RawHeader& h = out.raw;
  if (!cursor.read(h)) return "The TGA header is truncated";
  const int type = h.imageType;
  if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11)
    return "Unsupported TGA image type";
  if (h.colorMapType > 1) return "Unknown TGA colour-map type";
  out.kind = static_cast<Kind>(type & 7);
  out.rle = (type & kRleFlag) != 0;
  // A colour map is read only when the map type says there is one; otherwise
  // its fields are ignored, as some writers leave them filled.
  out.hasMap = h.colorMapType == 1;
  out.mapFirst = le16(h.mapFirst);
  out.mapLength = out.hasMap ? le16(h.mapLength) : 0;
  out.mapEntryBits = h.mapEntryBits;
  if (out.mapLength > 0 && !mapEntryBitsOk(h.mapEntryBits)) return "Unsupported TGA colour-map entry size";

  const int depth = h.pixelDepth;
  switch (out.kind) {
    case Mapped:
      if (out.mapLength == 0) return "The colour-mapped TGA picture has no colour map";
      if (depth != 8 && depth != 16) return "Unsupported TGA colour index size";
      break;
    case TrueColour:
      if (depth != 15 && depth != 16 && depth != 24 && depth != 32) return "Unsupported TGA pixel depth";
      break;
    case Grey:
      if (depth != 8 && depth != 16) return "Unsupported TGA grey depth";
      break;
  }
  if ((h.descriptor & kDescriptorInterleave) != 0) return "Interleaved TGA pictures are not supported";

  Header& r = out.header;
  r.width = le16(h.width);
  r.height = le16(h.height);
  if (r.width == 0 || r.height == 0) return "The TGA picture has no pixels";
  r.imageType = type;
  r.pixelDepth = depth;
  const bool alphaBits = (h.descriptor & kDescriptorAlphaBits) != 0;
  switch (out.kind) {
    case Mapped: r.hasAlpha = alphaBits && (out.mapEntryBits == 16 || out.mapEntryBits == 32); break;
    case TrueColour: r.hasAlpha = alphaBits && (depth == 16 || depth == 32); break;
    case Grey: r.hasAlpha = alphaBits && depth == 16; break;
  }
  return nullptr;
}

QString sizeRefusal(const Header& h, std::int64_t maxPixels) {
  const QString cap = maxPixels == kMaxPixels ? QString::fromLatin1(kMaxPixelsText)
                                              : QStringLiteral("%1 pixels").arg(maxPixels);
  return QStringLiteral("The TGA picture of %1 x %2 pixels is larger than %3")
      .arg(h.width)
      .arg(h.height)
      .arg(cap);
}

constexpr int expand5(int v) { return (v << 3) | (v >> 2); }

// 5-5-5 colour with the top bit as attribute: set means opaque.
QRgb from16(const std::uint8_t* p, bool alpha) {
  const int v = p[0] | (p[1] << 8);
  const int a = alpha ? ((v & 0x8000) ? 0xFF : 0) : 0xFF;
  return qRgba(expand5((v >> 10) & 31), expand5((v >> 5) & 31), expand5(v & 31), a);
}

// Turns stored pixels (or colour-map entries) into ARGB values.
class PixelConverter {
 public:
  PixelConverter(int bits, Kind kind, bool alpha) : bits_(bits), kind_(kind), alpha_(alpha) {}

  void setMap(std::vector<QRgb> map, int first) {
    map_ = std::move(map);
    first_ = first;
  }

  // Converts n pixels of bytesPerPixel() bytes each; false when a colour
  // index lies outside the colour map.
  bool convert(const std::uint8_t* src, int n, QRgb* dst) const {
    switch (kind_) {
      case Mapped:
        for (int i = 0; i < n; ++i, src += bytesPerPixel()) {
          const int index = (bits_ == 8 ? src[0] : src[0] | (src[1] << 8)) - first_;
          if (index < 0 || index >= static_cast<int>(map_.size())) return false;
          dst[i] = map_[static_cast<std::size_t>(index)];
        }
        return true;
      case Grey:
        for (int i = 0; i < n; ++i, src += bytesPerPixel())
          dst[i] = qRgba(src[0], src[0], src[0], bits_ == 16 && alpha_ ? src[1] : 0xFF);
        return true;
      case TrueColour:
        convertColours(src, n, dst);
        return true;
    }
    return false;
  }

  // True-colour values (also the layout of colour-map entries).
  void convertColours(const std::uint8_t* src, int n, QRgb* dst) const {
    switch (bits_) {
      case 8:
        for (int i = 0; i < n; ++i, src += 1) dst[i] = qRgb(src[0], src[0], src[0]);
        break;
      case 15:
      case 16:
        for (int i = 0; i < n; ++i, src += 2) dst[i] = from16(src, alpha_ && bits_ == 16);
        break;
      case 24:
        for (int i = 0; i < n; ++i, src += 3) dst[i] = qRgb(src[2], src[1], src[0]);
        break;
      default:
        for (int i = 0; i < n; ++i, src += 4) dst[i] = qRgba(src[2], src[1], src[0], alpha_ ? src[3] : 0xFF);
        break;
    }
  }

  int bytesPerPixel() const { return (bits_ + 7) / 8; }

 private:
  int bits_;
  Kind kind_;
  bool alpha_;
  std::vector<QRgb> map_;
  int first_ = 0;
};

// Collects pixels in stored order, one scan line at a time, and places each
// finished line in the picture according to the origin.
class LineSink {
 public:
  LineSink(QImage& image, bool topDown, bool rightToLeft)
      : image_(image), topDown_(topDown), rightToLeft_(rightToLeft),
        line_(static_cast<std::size_t>(image.width())) {}

  bool done() const { return row_ >= image_.height(); }
  int rowsDone() const { return row_; }
  int room() const { return image_.width() - column_; }
  QRgb* next() { return line_.data() + column_; }

  // Accepts n pixels written at next(); n <= room().
  void advance(int n) {
    column_ += n;
    if (column_ < image_.width()) return;
    const int y = topDown_ ? row_ : image_.height() - 1 - row_;
    auto* out = reinterpret_cast<QRgb*>(image_.scanLine(y));
    if (rightToLeft_)
      std::reverse_copy(line_.begin(), line_.end(), out);
    else
      std::copy(line_.begin(), line_.end(), out);
    column_ = 0;
    ++row_;
  }

 private:
  QImage& image_;
  bool topDown_;
  bool rightToLeft_;
  std::vector<QRgb> line_;
  int column_ = 0;
  int row_ = 0;
};

QString truncated() { return QStringLiteral("The TGA pixel data is truncated"); }
QString badIndex() { return QStringLiteral("A TGA colour index lies outside the colour map"); }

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

  ByteCursor cursor(bytes);
  cursor.skip(sizeof(RawHeader));
  if (!cursor.skip(p.raw.idLength)) return Result::failure(QStringLiteral("The TGA image ID is truncated"));

  // Attribute bits in the descriptor say whether alpha is meant; pixels (or
  // colour-map entries) of 16 or 32 bits then carry it.
  const bool alphaBits = (p.raw.descriptor & kDescriptorAlphaBits) != 0;
  PixelConverter pixels(h.pixelDepth, p.kind, alphaBits);
  if (p.mapLength > 0) {
    const int entryBytes = (p.mapEntryBits + 7) / 8;
    const auto table = cursor.take(static_cast<std::size_t>(p.mapLength) * static_cast<std::size_t>(entryBytes));
    if (cursor.failed()) return Result::failure(QStringLiteral("The TGA colour map is truncated"));
    if (p.kind == Mapped) {
      std::vector<QRgb> map(static_cast<std::size_t>(p.mapLength));
      PixelConverter(p.mapEntryBits, TrueColour, alphaBits).convertColours(table.data(), p.mapLength, map.data());
      pixels.setMap(std::move(map), p.mapFirst);
    }
  }

  // Refuse data that cannot possibly fill the picture before allocating it:
  // raw pixels are stored whole, an RLE packet holds at most 128 pixels.
  const auto bpp = static_cast<std::uint64_t>(pixels.bytesPerPixel());
  const auto count = static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.height);
  const std::uint64_t minimum = p.rle ? (count + 127) / 128 * (1 + bpp) : count * bpp;
  if (cursor.remaining() < minimum) return Result::failure(truncated());

  QImage image(h.width, h.height, QImage::Format_ARGB32);
  if (image.isNull()) return Result::failure(QStringLiteral("Not enough memory for the TGA picture"));
  LineSink sink(image, (p.raw.descriptor & kDescriptorTopDown) != 0,
                (p.raw.descriptor & kDescriptorRightToLeft) != 0);
  const int stride = pixels.bytesPerPixel();

  if (!p.rle) {
    while (!sink.done()) {
      if (shouldStop(interrupt)) return Result::interrupted();
      const auto src = cursor.take(static_cast<std::size_t>(h.width) * static_cast<std::size_t>(stride));
      if (cursor.failed()) return Result::failure(truncated());
      if (!pixels.convert(src.data(), h.width, sink.next())) return Result::failure(badIndex());
      sink.advance(h.width);
    }
  } else {
    // NOTE: packets may continue across scan lines; a packet that runs past
    // the last pixel is clamped to the pixels that remain.
    int askedAtRow = -1;
    while (!sink.done()) {
      // Packets run across rows: the interrupt is asked once per row begun.
      if (sink.rowsDone() != askedAtRow) {
        askedAtRow = sink.rowsDone();
        if (shouldStop(interrupt)) return Result::interrupted();
      }
      const std::uint8_t packet = cursor.u8();
      int left = (packet & 0x7F) + 1;
      if (packet & 0x80) {
        const auto src = cursor.take(static_cast<std::size_t>(stride));
        if (cursor.failed()) return Result::failure(truncated());
        QRgb colour = 0;
        if (!pixels.convert(src.data(), 1, &colour)) return Result::failure(badIndex());
        while (left > 0 && !sink.done()) {
          const int n = std::min(left, sink.room());
          std::fill_n(sink.next(), n, colour);
          sink.advance(n);
          left -= n;
        }
      } else {
        while (left > 0 && !sink.done()) {
          const int n = std::min(left, sink.room());
          const auto src = cursor.take(static_cast<std::size_t>(n) * static_cast<std::size_t>(stride));
          if (cursor.failed()) return Result::failure(truncated());
          if (!pixels.convert(src.data(), n, sink.next())) return Result::failure(badIndex());
          sink.advance(n);
          left -= n;
        }
      }
      if (cursor.failed()) return Result::failure(truncated());
    }
  }

  // NOTE: some writers declare alpha bits but leave every alpha at zero; such
  // a picture is shown opaque rather than invisible.
  bool anyAlpha = false;
  if (h.hasAlpha) {
    for (int y = 0; y < h.height && !anyAlpha; ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = 0; x < h.width; ++x) {
        if (qAlpha(row[x]) != 0) {
          anyAlpha = true;
          break;
        }
      }
    }
  }
  if (h.hasAlpha && !anyAlpha) {
    for (int y = 0; y < h.height; ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < h.width; ++x) row[x] |= 0xFF000000u;
    }
  }
  if (!anyAlpha) image.reinterpretAsFormat(QImage::Format_RGB32);
  return Result::success(std::move(image));
}

namespace {

void putLe16(QByteArray& out, int offset, int value) {
  out[offset] = static_cast<char>(value & 0xFF);
  out[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

// Writes pixels into a buffer sized beforehand for the worst case.
struct Writer {
  char* at;
  void byte(int v) { *at++ = static_cast<char>(v); }
  void pixel(QRgb c, bool alpha) {
    byte(qBlue(c));
    byte(qGreen(c));
    byte(qRed(c));
    if (alpha) byte(qAlpha(c));
  }
};

// Run-length encodes one scan line: runs of two or more equal pixels become
// run packets, everything else raw packets; at most 128 pixels per packet.
void encodeLine(const QRgb* row, int width, bool alpha, Writer& out) {
  const QRgb mask = alpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
  auto same = [&](int a, int b) { return ((row[a] ^ row[b]) & mask) == 0; };
  int i = 0;
  while (i < width) {
    int run = 1;
    while (i + run < width && run < 128 && same(i, i + run)) ++run;
    if (run >= 2) {
      out.byte(0x80 | (run - 1));
      out.pixel(row[i], alpha);
      i += run;
      continue;
    }
    int j = i;
    while (j < width && j - i < 128 && !(j + 1 < width && same(j, j + 1))) ++j;
    const int n = std::max(1, j - i);
    out.byte(n - 1);
    for (int k = 0; k < n; ++k) out.pixel(row[i + k], alpha);
    i += n;
  }
}

}  // namespace

Outcome<QByteArray> encode(const QImage& source) {
  using Result = Outcome<QByteArray>;
  if (source.isNull()) return Result::failure(QStringLiteral("There is no picture to save"));
  if (source.width() > 65535 || source.height() > 65535)
    return Result::failure(QStringLiteral("The picture is too large for TGA"));
  const bool alpha = source.hasAlphaChannel();
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  const int w = image.width(), h = image.height();

  const qsizetype pixelBytes = alpha ? 4 : 3;
  // Sized for the worst case (all raw packets), then cut to what was written.
  const qsizetype worst = qsizetype{h} * (qsizetype{w} * pixelBytes + (w + 127) / 128);
  QByteArray out(static_cast<qsizetype>(sizeof(RawHeader)) + worst, '\0');
  out[2] = static_cast<char>(TrueColour | kRleFlag);
  putLe16(out, 12, w);
  putLe16(out, 14, h);
  out[16] = static_cast<char>(alpha ? 32 : 24);
  out[17] = static_cast<char>(alpha ? 8 : 0);  // bottom-left origin
  Writer writer{out.data() + sizeof(RawHeader)};
  for (int y = h - 1; y >= 0; --y)
    encodeLine(reinterpret_cast<const QRgb*>(image.constScanLine(y)), w, alpha, writer);
  out.truncate(writer.at - out.constData());

  // TGA 2.0 footer without extension or developer area.
  out.append(QByteArray(8, '\0'));
  out.append("TRUEVISION-XFILE.", 17);
  out.append('\0');
  return Result::success(std::move(out));
}

}  // namespace lvx::image::tga
