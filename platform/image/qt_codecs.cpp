#include "platform/image/qt_codecs.h"

#include "platform/image/limits.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>

namespace lvx::image::qtcodec {
namespace {

using SizeOutcome = Outcome<QSize>;

// Bounded little- and big-endian reads: nullopt past the end.
class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> b) : b_(b) {}
  std::size_t size() const { return b_.size(); }
  bool has(std::size_t at, std::size_t n) const { return at <= b_.size() && n <= b_.size() - at; }
  std::optional<std::uint8_t> u8(std::size_t at) const {
    if (!has(at, 1)) return std::nullopt;
    return b_[at];
  }
  std::optional<std::uint32_t> le16(std::size_t at) const {
    if (!has(at, 2)) return std::nullopt;
    return static_cast<std::uint32_t>(b_[at] | (b_[at + 1] << 8));
  }
  std::optional<std::uint32_t> le32(std::size_t at) const {
    if (!has(at, 4)) return std::nullopt;
    return static_cast<std::uint32_t>(b_[at]) | (static_cast<std::uint32_t>(b_[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b_[at + 2]) << 16) | (static_cast<std::uint32_t>(b_[at + 3]) << 24);
  }
  std::optional<std::uint32_t> be32(std::size_t at) const {
    if (!has(at, 4)) return std::nullopt;
    return (static_cast<std::uint32_t>(b_[at]) << 24) | (static_cast<std::uint32_t>(b_[at + 1]) << 16) |
           (static_cast<std::uint32_t>(b_[at + 2]) << 8) | static_cast<std::uint32_t>(b_[at + 3]);
  }
  bool matches(std::size_t at, std::initializer_list<std::uint8_t> sig) const {
    if (!has(at, sig.size())) return false;
    std::size_t i = at;
    for (std::uint8_t c : sig) {
      if (b_[i++] != c) return false;
    }
    return true;
  }
  std::span<const std::uint8_t> from(std::size_t at) const {
    return at <= b_.size() ? b_.subspan(at) : std::span<const std::uint8_t>{};
  }

 private:
  std::span<const std::uint8_t> b_;
};

constexpr std::int64_t kIntMax = std::numeric_limits<int>::max();

QString truncatedHeader(Format f) { return QStringLiteral("The %1 header is truncated").arg(formatName(f)); }
QString noPixels(Format f) { return QStringLiteral("The %1 picture has no pixels").arg(formatName(f)); }
QString tooLargeForInt(Format f) {
  return QStringLiteral("The %1 picture is larger than %2").arg(formatName(f), QLatin1String(kMaxPixelsText));
}

// A size that fits QSize; anything else is refused here, so callers compare
// only sane numbers with the pixel cap.
SizeOutcome sizeOf(Format f, std::int64_t w, std::int64_t h) {
  if (w <= 0 || h <= 0) return SizeOutcome::failure(noPixels(f));
  if (w > kIntMax || h > kIntMax) return SizeOutcome::failure(tooLargeForInt(f));
  return SizeOutcome::success(QSize(static_cast<int>(w), static_cast<int>(h)));
}

constexpr std::initializer_list<std::uint8_t> kPngSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Signature, then the IHDR chunk (length 13) with the width and height.
SizeOutcome pngSize(Bytes b) {
  if (!b.matches(0, kPngSignature)) return SizeOutcome::failure(QStringLiteral("Not a PNG file"));
  const auto length = b.be32(8);
  const auto w = b.be32(16), h = b.be32(20);
  if (!length || !w || !h) return SizeOutcome::failure(truncatedHeader(Format::Png));
  if (*length != 13 || !b.matches(12, {'I', 'H', 'D', 'R'}))
    return SizeOutcome::failure(QStringLiteral("The PNG file does not start with its header chunk"));
  return sizeOf(Format::Png, *w, *h);
}

// The logical screen: the size of the picture every frame is drawn on.
SizeOutcome gifSize(Bytes b) {
  if (!b.matches(0, {'G', 'I', 'F', '8', '7', 'a'}) && !b.matches(0, {'G', 'I', 'F', '8', '9', 'a'}))
    return SizeOutcome::failure(QStringLiteral("Not a GIF file"));
  const auto w = b.le16(6), h = b.le16(8);
  if (!w || !h) return SizeOutcome::failure(truncatedHeader(Format::Gif));
  return sizeOf(Format::Gif, *w, *h);
}

bool knownBmpHeaderSize(std::uint32_t size) {
  switch (size) {
    case 12: case 16: case 40: case 52: case 56: case 64: case 108: case 124: return true;
    default: return false;
  }
}

// Width and height of a BMP info header at `at`: 16-bit unsigned in the OS/2
// 1.x core header, 32-bit signed otherwise (a negative height is top-down).
SizeOutcome bmpInfoSize(Bytes b, std::size_t at, Format f, bool heightIsDoubled) {
  const auto headerSize = b.le32(at);
  if (!headerSize) return SizeOutcome::failure(truncatedHeader(f));
  std::int64_t w = 0, h = 0;
  if (*headerSize == 12) {
    const auto cw = b.le16(at + 4), ch = b.le16(at + 6);
    if (!cw || !ch) return SizeOutcome::failure(truncatedHeader(f));
    w = *cw;
    h = *ch;
  } else {
    if (*headerSize < 16) return SizeOutcome::failure(QStringLiteral("Unsupported %1 header").arg(formatName(f)));
    const auto iw = b.le32(at + 4), ih = b.le32(at + 8);
    if (!iw || !ih) return SizeOutcome::failure(truncatedHeader(f));
    w = static_cast<std::int32_t>(*iw);
    h = static_cast<std::int32_t>(*ih);
    if (h < 0) h = -h;  // top-down; -INT32_MIN fits in 64 bits
  }
  if (heightIsDoubled) h /= 2;  // icon bitmaps hold the colours and the mask
  return sizeOf(f, w, h);
}

SizeOutcome bmpSize(Bytes b) {
  if (!b.matches(0, {'B', 'M'})) return SizeOutcome::failure(QStringLiteral("Not a BMP file"));
  const auto headerSize = b.le32(14);
  if (!headerSize) return SizeOutcome::failure(truncatedHeader(Format::Bmp));
  if (!knownBmpHeaderSize(*headerSize))
    return SizeOutcome::failure(QStringLiteral("Unsupported BMP header size %1").arg(*headerSize));
  return bmpInfoSize(b, 14, Format::Bmp, false);
}

// The first image of the directory, which is the one decoded: its own header
// (PNG or BMP info header) when the prefix holds it, else the directory entry
// (where 0 stands for 256).
SizeOutcome iconSize(Bytes b, Format f) {
  const auto reserved = b.le16(0), type = b.le16(2), count = b.le16(4);
  if (!reserved || !type || !count) return SizeOutcome::failure(truncatedHeader(f));
  const std::uint32_t wantType = f == Format::Cur ? 2 : 1;
  if (*reserved != 0 || *type != wantType) return SizeOutcome::failure(QStringLiteral("Not a %1 file").arg(formatName(f)));
  if (*count == 0) return SizeOutcome::failure(QStringLiteral("The %1 file holds no images").arg(formatName(f)));
  const auto dirW = b.u8(6), dirH = b.u8(7);
  const auto offset = b.le32(6 + 12);
  if (!dirW || !dirH || !offset) return SizeOutcome::failure(truncatedHeader(f));
  if (b.matches(*offset, kPngSignature)) {
    const SizeOutcome png = pngSize(Bytes(b.from(*offset)));
    if (png || b.has(*offset, 24)) return png;
  } else if (b.has(*offset, 12)) {
    return bmpInfoSize(b, *offset, f, true);
  }
  return sizeOf(f, *dirW ? *dirW : 256, *dirH ? *dirH : 256);
}

// "P1".."P6", then width and height as decimal numbers separated by white
// space and "#" comments.
SizeOutcome pnmSize(Bytes b) {
  const auto p = b.u8(0), digit = b.u8(1);
  if (!p || !digit || *p != 'P' || *digit < '1' || *digit > '6')
    return SizeOutcome::failure(QStringLiteral("Not a PNM file"));
  std::size_t at = 2;
  auto number = [&]() -> std::optional<std::int64_t> {
    for (;;) {
      const auto c = b.u8(at);
      if (!c) return std::nullopt;
      if (*c == '#') {
        while (b.u8(at) && *b.u8(at) != '\n' && *b.u8(at) != '\r') ++at;
      } else if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r' || *c == '\v' || *c == '\f') {
        ++at;
      } else {
        break;
      }
    }
    std::int64_t value = 0;
    int digits = 0;
    while (b.u8(at) && *b.u8(at) >= '0' && *b.u8(at) <= '9') {
      if (++digits > 10) return std::nullopt;
      value = value * 10 + (*b.u8(at) - '0');
      ++at;
    }
    if (digits == 0) return std::nullopt;
    return value;
  };
  const auto w = number();
  const auto h = w ? number() : std::nullopt;
  if (!w || !h) return SizeOutcome::failure(QStringLiteral("The PNM header is malformed or truncated"));
  return sizeOf(Format::Pnm, *w, *h);
}

// --- bits per pixel -----------------------------------------------------------

int pngBitsPerPixel(Bytes b) {
  const auto depth = b.u8(24), colourType = b.u8(25);
  if (!b.matches(0, kPngSignature) || !depth || !colourType) return 0;
  switch (*colourType) {
    case 0: return *depth;        // grey
    case 2: return 3 * *depth;    // RGB
    case 3: return *depth;        // palette
    case 4: return 2 * *depth;    // grey and alpha
    case 6: return 4 * *depth;    // RGBA
    default: return 0;
  }
}

int bmpInfoBitsPerPixel(Bytes b, std::size_t at) {
  const auto headerSize = b.le32(at);
  if (!headerSize) return 0;
  const auto bits = b.le16(at + (*headerSize == 12 ? 10 : 14));
  return bits ? static_cast<int>(*bits) : 0;
}

int iconBitsPerPixel(Bytes b) {
  const auto offset = b.le32(6 + 12);
  if (offset && b.matches(*offset, kPngSignature)) return pngBitsPerPixel(Bytes(b.from(*offset)));
  if (offset && b.has(*offset, 16)) return bmpInfoBitsPerPixel(b, *offset);
  const auto bits = b.le16(6 + 6);  // the directory entry's own count
  return bits ? static_cast<int>(*bits) : 0;
}

// P1 and P4 are black and white, P2 and P5 grey, P3 and P6 colour; a maximum
// sample value above 255 means 16-bit samples.
int pnmBitsPerPixel(Bytes b) {
  const auto digit = b.u8(1);
  if (!digit) return 0;
  if (*digit == '1' || *digit == '4') return 1;
  std::size_t at = 2;
  std::int64_t maxValue = 255;
  for (int field = 0; field < 3; ++field) {
    for (;;) {
      const auto c = b.u8(at);
      if (!c) return 0;
      if (*c == '#') {
        while (b.u8(at) && *b.u8(at) != '\n' && *b.u8(at) != '\r') ++at;
      } else if (*c == ' ' || *c == '\t' || *c == '\n' || *c == '\r' || *c == '\v' || *c == '\f') {
        ++at;
      } else {
        break;
      }
    }
    std::int64_t value = 0;
    int digits = 0;
    while (b.u8(at) && *b.u8(at) >= '0' && *b.u8(at) <= '9' && digits < 10) {
      value = value * 10 + (*b.u8(at) - '0');
      ++at;
      ++digits;
    }
    if (digits == 0) return 0;
    if (field == 2) maxValue = value;
  }
  const int sample = maxValue > 255 ? 16 : 8;
  return (*digit == '2' || *digit == '5') ? sample : 3 * sample;
}

int bitsPerPixelOfQtFormat(QImage::Format f) {
  switch (f) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
    case QImage::Format_Alpha8: return 8;
    case QImage::Format_RGB555: return 15;
    case QImage::Format_RGB16:
    case QImage::Format_Grayscale16: return 16;
    case QImage::Format_RGB32:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGBX8888: return 24;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied: return 32;
    case QImage::Format_RGBX64: return 48;
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied: return 64;
    default: return 0;
  }
}

const char* qtName(Format f) {
  switch (f) {
    case Format::Png: return "png";
    case Format::Gif: return "gif";
    case Format::Bmp: return "bmp";
    case Format::Ico: return "ico";
    case Format::Cur: return "cur";
    case Format::Tiff: return "tiff";
    case Format::Pnm: return "ppm";
    default: return nullptr;
  }
}

// Qt refuses allocations above its own limit (128 MB by default, about 33
// megapixels), which would cut panoramas short of our cap. The limit is raised
// so that the cap we check first is the one that decides: 8 bytes per pixel
// covers the 16-bit formats Qt decodes into.
void raiseQtAllocationLimit() {
  static std::once_flag once;
  std::call_once(once, [] {
    const std::int64_t megabytes = (kMaxPixels * 8 + (1 << 20) - 1) >> 20;
    QImageReader::setAllocationLimit(static_cast<int>(megabytes) + 1);
  });
}

constexpr std::uint32_t kTiffLzw = 5;

// The compression tag (259) of a TIFF file's first directory; 0 when the
// file holds none (or is no classic TIFF).
std::uint32_t tiffCompression(const QByteArray& file) {
  const Bytes b({reinterpret_cast<const std::uint8_t*>(file.constData()), static_cast<std::size_t>(file.size())});
  const bool little = b.matches(0, {'I', 'I', 42, 0});
  if (!little && !b.matches(0, {'M', 'M', 0, 42})) return 0;
  auto u16 = [&](std::size_t at) -> std::optional<std::uint32_t> {
    const auto v = b.le16(at);
    if (!v) return std::nullopt;
    return little ? *v : ((*v >> 8) | ((*v & 0xFF) << 8));
  };
  const auto first = little ? b.le32(4) : b.be32(4);
  if (!first) return 0;
  const std::uint32_t offset = *first;
  const auto count = u16(offset);
  if (!count) return 0;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const std::size_t entry = std::size_t(offset) + 2 + 12 * std::size_t(i);
    const auto tag = u16(entry);
    if (!tag) return 0;
    if (*tag == 259) return u16(entry + 8).value_or(0);
  }
  return 0;
}

QString refusedSize(Format f, QSize s) {
  return QStringLiteral("The %1 picture of %2 x %3 pixels is larger than %4")
      .arg(formatName(f))
      .arg(s.width())
      .arg(s.height())
      .arg(QLatin1String(kMaxPixelsText));
}

}  // namespace

QImage normalise(QImage image) {
  if (image.isNull()) return image;
  if (!image.hasAlphaChannel()) {
    if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
    return image;
  }
  if (image.format() != QImage::Format_ARGB32) image = image.convertToFormat(QImage::Format_ARGB32);
  // NOTE: some decoders always give alpha (GIF, for its transparent colour);
  // a picture whose every pixel is opaque is an opaque picture.
  for (int y = 0; y < image.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(row[x]) != 0xFF) return image;
    }
  }
  image.reinterpretAsFormat(QImage::Format_RGB32);
  return image;
}

Outcome<QSize> headerSize(std::span<const std::uint8_t> bytes, Format format) {
  const Bytes b(bytes);
  switch (format) {
    case Format::Png: return pngSize(b);
    case Format::Gif: return gifSize(b);
    case Format::Bmp: return bmpSize(b);
    case Format::Ico:
    case Format::Cur: return iconSize(b, format);
    case Format::Pnm: return pnmSize(b);
    case Format::Tiff: {
      QByteArray copy = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<qsizetype>(bytes.size()));
      QBuffer buffer(&copy);
      buffer.open(QIODevice::ReadOnly);
      QImageReader reader(&buffer, "tiff");
      const QSize s = reader.size();
      if (!s.isValid() || s.isEmpty())
        return SizeOutcome::failure(QStringLiteral("The TIFF header is malformed or truncated"));
      return SizeOutcome::success(s);
    }
    default: return SizeOutcome::failure(QStringLiteral("No header reader for %1").arg(formatName(format)));
  }
}

int headerBitsPerPixel(std::span<const std::uint8_t> bytes, Format format) {
  const Bytes b(bytes);
  switch (format) {
    case Format::Png: return pngBitsPerPixel(b);
    case Format::Gif: {
      // The global colour table's size; 8 when there is none.
      const auto packed = b.u8(10);
      if (!packed) return 0;
      return (*packed & 0x80) ? (*packed & 7) + 1 : 8;
    }
    case Format::Bmp: return bmpInfoBitsPerPixel(b, 14);
    case Format::Ico:
    case Format::Cur: return iconBitsPerPixel(b);
    case Format::Pnm: return pnmBitsPerPixel(b);
    default: return 0;
  }
}

int tiffBitsPerPixelFromFile(const QString& path) {
  QImageReader reader(path, "tiff");
  return bitsPerPixelOfQtFormat(reader.imageFormat());
}

Outcome<QSize> tiffSizeFromFile(const QString& path) {
  QImageReader reader(path, "tiff");
  const QSize s = reader.size();
  if (!s.isValid() || s.isEmpty())
    return SizeOutcome::failure(QStringLiteral("The TIFF header is malformed or truncated"));
  return SizeOutcome::success(s);
}

Outcome<QImage> decode(const QByteArray& bytes, Format format) {
  using Result = Outcome<QImage>;
  const char* name = qtName(format);
  if (!name) return Result::failure(QStringLiteral("No decoder for %1").arg(formatName(format)));
  raiseQtAllocationLimit();

  QByteArray data = bytes;  // shares, no copy
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, name);
  reader.setAutoTransform(false);

  QSize size;
  if (format == Format::Tiff) {
    // libtiff reads the first directory, wherever it lies; nothing is decoded.
    size = reader.size();
    if (!size.isValid() || size.isEmpty())
      return Result::failure(QStringLiteral("The TIFF header is malformed or truncated"));
  } else {
    const SizeOutcome header = headerSize(
        {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())}, format);
    if (!header) return Result::failure(header.error);
    size = *header;
  }
  if (!pixelCountOk(size.width(), size.height())) return Result::failure(refusedSize(format, size));

  QImage image;
  if (!reader.read(&image) || image.isNull())
    return Result::failure(QStringLiteral("The %1 picture cannot be decoded: %2").arg(formatName(format), reader.errorString()));
  // NOTE: a decoder may produce another size than its header announced (an
  // icon's directory entry, a GIF frame); the cap holds for what it made too.
  if (!pixelCountOk(image.width(), image.height())) return Result::failure(refusedSize(format, image.size()));
  return Result::success(normalise(std::move(image)));
}

Outcome<QByteArray> encode(const QImage& image, Format format, PnmKind pnm) {
  using Result = Outcome<QByteArray>;
  const char* name = nullptr;
  QImage source = image;
  switch (format) {
    case Format::Png: name = "png"; break;
    case Format::Bmp: name = "bmp"; break;
    case Format::Tiff: name = "tiff"; break;
    case Format::Pnm:
      switch (pnm) {
        case PnmKind::Pixmap: name = "ppm"; break;
        case PnmKind::Greymap: name = "pgm"; break;
        case PnmKind::Bitmap:
          name = "pbm";
          // Plain threshold, no dithering: a black-and-white picture stays
          // exactly what it was.
          source = image.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
          break;
      }
      break;
    default: return Result::failure(QStringLiteral("No writer for %1").arg(formatName(format)));
  }
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, name);
  if (format == Format::Tiff) writer.setCompression(1);  // Qt's TIFF plugin: 1 is LZW
  if (!writer.write(source))
    return Result::failure(QStringLiteral("The %1 picture cannot be encoded: %2").arg(formatName(format), writer.errorString()));
  // NOTE: Qt's TIFF plugin ignores a compression it cannot do instead of
  // failing; our TIFF files are LZW or not written at all.
  if (format == Format::Tiff && tiffCompression(out) != kTiffLzw)
    return Result::failure(QStringLiteral("The TIFF writer did not compress with LZW"));
  return Result::success(std::move(out));
}

}  // namespace lvx::image::qtcodec
