/*
 * Reads TIFF files in two stages. A small hand-written parser reads the header and first image
 * directory: byte order, classic or BigTIFF layout, entries kept raw and read on demand; header()
 * uses it to report size and depth without libtiff. decode() then runs header() first for its
 * limits, opens the same ByteSource in libtiff through client callbacks, and fills an ARGB32
 * picture. The common contiguous unsigned layouts go row by row through ScanlineReader; every
 * other layout goes through libtiff's RGBA reader one strip or tile band at a time. Both paths
 * give unpremultiplied colour, and both ask the interrupt between rows or bands.
 */
#include "platform/image/tiff.h"

#include <QColor>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

#include <tiffio.h>

namespace lvx::image::tiff {
namespace {

constexpr std::uint16_t kImageWidth = 256;
constexpr std::uint16_t kImageLength = 257;
constexpr std::uint16_t kBitsPerSample = 258;
constexpr std::uint16_t kCompression = 259;
constexpr std::uint16_t kPhotometric = 262;
constexpr std::uint16_t kSamplesPerPixel = 277;

// A directory with more entries than this is not a picture's.
constexpr std::uint64_t kMaxEntries = 4096;

// Bytes of one value of a TIFF field type; 0 for the types we never read.
std::uint64_t typeSize(std::uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;  // BYTE, ASCII, SBYTE, UNDEFINED
    case 3: case 8: return 2;                  // SHORT, SSHORT
    case 4: case 9: case 11: case 13: return 4;  // LONG, SLONG, FLOAT, IFD
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;  // RATIONAL, DOUBLE, LONG8, IFD8
    default: return 0;
  }
}

bool isUnsignedInteger(std::uint16_t type) { return type == 1 || type == 3 || type == 4 || type == 13 || type == 16 || type == 18; }

QString malformed() { return QStringLiteral("The TIFF header is malformed or truncated"); }

}  // namespace

bool sniff(std::span<const std::uint8_t> bytes) {
  // Only the four-byte signature is checked: classic (42) and BigTIFF (43), each in both byte
  // orders; no directory is read.
  const ByteCursor c(bytes);
  return c.matches({'I', 'I', 42, 0}) || c.matches({'M', 'M', 0, 42}) || c.matches({'I', 'I', 43, 0}) ||
         c.matches({'M', 'M', 0, 43});
}

// --- directory -------------------------------------------------------------------

Outcome<Directory> Directory::first(ByteSource& source) {
  using Result = Outcome<Directory>;
  Directory d;
  std::uint64_t offset = 0;
  {
    // Sixteen bytes cover the longest header, BigTIFF's: order 2, magic 2, offset size 2, padding
    // 2, offset 8. A shorter file leaves the cursor failed, which is caught below.
    ByteCursor c(source.read(0, 16));
    if (c.matches({'I', 'I'})) {
      d.order_ = ByteOrder::LittleEndian;
    } else if (c.matches({'M', 'M'})) {
      d.order_ = ByteOrder::BigEndian;
    } else {
      return Result::failure(QStringLiteral("Not a TIFF file"));
    }
    c.setByteOrder(d.order_);
    // The two order bytes were already matched above.
    c.skip(2);
    const std::uint16_t magic = c.u16();
    if (magic == 42) {
      offset = c.u32();
    } else if (magic == 43) {
      d.big_ = true;
      const std::uint16_t offsetSize = c.u16();
      const std::uint16_t zero = c.u16();
      offset = c.u64();
      // BigTIFF requires an offset size of 8 and zero padding; anything else is refused even when
      // the offset itself read well.
      if (offsetSize != 8 || zero != 0) return Result::failure(malformed());
    } else {
      return Result::failure(QStringLiteral("Not a TIFF file"));
    }
    // An offset below 8 would point back into the header.
    if (c.failed() || offset < 8) return Result::failure(malformed());
  }
  // readAt consumes d, so the byte order and BigTIFF flag set here travel with it.
  return std::move(d).readAt(source, offset);
}

Outcome<Directory> Directory::at(ByteSource& source, std::uint64_t offset) const {
  Directory d;
  d.order_ = order_;
  d.big_ = big_;
  // Later directories inherit this one's byte order and layout, and face the same floor on the
  // offset.
  if (offset < 8) return Outcome<Directory>::failure(malformed());
  return std::move(d).readAt(source, offset);
}

Outcome<Directory> Directory::readAt(ByteSource& source, std::uint64_t offset) && {
  using Result = Outcome<Directory>;
  Directory& d = *this;
  std::uint64_t count = 0;
  {
    // The entry count is 2 bytes in classic TIFF and 8 in BigTIFF.
    ByteCursor c(source.read(offset, d.big_ ? 8 : 2), d.order_);
    count = d.big_ ? c.u64() : c.u16();
    // A zero or oversized count is refused, which bounds the entry read below to at most 4096 × 20
    // = 81920 bytes.
    if (c.failed() || count == 0 || count > kMaxEntries) return Result::failure(malformed());
  }
  const std::size_t entrySize = d.big_ ? 20 : 12;
  const std::uint64_t first = offset + (d.big_ ? 8 : 2);
  ByteCursor c(source.read(first, static_cast<std::size_t>(count) * entrySize), d.order_);
  // A shorter read means the directory runs past the end of the source.
  if (c.size() != count * entrySize) return Result::failure(malformed());
  d.entries_.resize(static_cast<std::size_t>(count));
  for (Entry& e : d.entries_) {
    e.tag = c.u16();
    e.type = c.u16();
    e.count = d.big_ ? c.u64() : c.u32();
    // The field keeps the value itself when it fits and an offset otherwise; it is copied raw and
    // decoded later in the file's byte order.
    const auto field = c.take(d.big_ ? 8 : 4);
    if (c.failed()) return Result::failure(malformed());
    std::memcpy(e.field, field.data(), field.size());
  }
  return Result::success(std::move(d));
}

// With duplicate tags the first entry wins.
const Directory::Entry* Directory::find(std::uint16_t tag) const {
  for (const Entry& e : entries_)
    if (e.tag == tag) return &e;
  return nullptr;
}

// Zero when the tag is absent, the same as an entry declaring no values.
std::uint64_t Directory::count(std::uint16_t tag) const {
  const Entry* e = find(tag);
  return e ? e->count : 0;
}

std::optional<std::uint64_t> Directory::value(ByteSource& source, std::uint16_t tag, std::uint64_t index) const {
  const Entry* e = find(tag);
  // Only BYTE, SHORT, LONG, IFD, LONG8 and IFD8 are read; signed, rational, float and text entries
  // give nullopt.
  if (!e || index >= e->count || !isUnsignedInteger(e->type)) return std::nullopt;
  const std::uint64_t size = typeSize(e->type);
  const std::size_t inlineBytes = big_ ? 8 : 4;
  auto read = [&](ByteCursor c) -> std::optional<std::uint64_t> {
    std::uint64_t v = 0;
    switch (size) {
      case 1: v = c.u8(); break;
      case 2: v = c.u16(); break;
      case 4: v = c.u32(); break;
      default: v = c.u64(); break;
    }
    if (c.failed()) return std::nullopt;
    return v;
  };
  // The value is inline when every value fits the field. Example: classic SHORT with count 2 gives
  // 4 / 2 = 2, so it is inline; count 3 is stored at an offset.
  if (e->count <= inlineBytes / size) {
    ByteCursor c(std::span<const std::uint8_t>(e->field, inlineBytes), order_);
    // For an inline value, index × size is the byte position within the field.
    c.skip(static_cast<std::size_t>(index * size));
    return read(c);
  }
  ByteCursor where(std::span<const std::uint8_t>(e->field, inlineBytes), order_);
  const std::uint64_t offset = big_ ? where.u64() : where.u32();
  // index < count and count * size lies within a file, else the read is empty.
  if (index > (std::numeric_limits<std::uint64_t>::max() - offset) / size) return std::nullopt;
  return read(ByteCursor(source.read(offset + index * size, static_cast<std::size_t>(size)), order_));
}

// Only a single SHORT is accepted; its value sits in the field's first two bytes whatever the
// layout.
std::optional<std::uint16_t> Directory::inlineShort(std::uint16_t tag) const {
  const Entry* e = find(tag);
  if (!e || e->type != 3 || e->count != 1) return std::nullopt;
  return ByteCursor(std::span<const std::uint8_t>(e->field, 2), order_).u16();
}

std::optional<std::span<const std::uint8_t>> Directory::asciiPrefix(ByteSource& source, std::uint16_t tag,
                                                                     std::size_t length) const {
  const Entry* e = find(tag);
  const std::size_t inlineBytes = big_ ? 8 : 4;
  // Only ASCII fields longer than the inline area qualify, so the bytes always lie at an offset,
  // and the prefix asked for must not exceed the declared count.
  if (!e || e->type != 2 || e->count < length || length <= inlineBytes) return std::nullopt;
  ByteCursor where(std::span<const std::uint8_t>(e->field, inlineBytes), order_);
  const std::uint64_t offset = big_ ? where.u64() : where.u32();
  const auto bytes = source.read(offset, length);
  if (bytes.size() != length) return std::nullopt;
  return bytes;
}

// --- header ----------------------------------------------------------------------

Outcome<HeaderInfo> header(ByteSource& source) {
  using Result = Outcome<HeaderInfo>;
  // Only the first directory is consulted: later pages do not affect the size or depth.
  const auto d = Directory::first(source);
  if (!d) return Result::failure(d.error);
  const auto w = d->value(source, kImageWidth), h = d->value(source, kImageLength);
  if (!w || !h) return Result::failure(malformed());
  if (*w == 0 || *h == 0) return Result::failure(QStringLiteral("The TIFF picture has no pixels"));
  // Sizes beyond int's range are refused, so the casts below cannot overflow.
  if (*w > 0x7FFFFFFF || *h > 0x7FFFFFFF) return Result::failure(refusedSizeText(Format::Tiff, std::int64_t(*w), std::int64_t(*h)));
  // Absent tags take the TIFF defaults: one bit, one sample, min-is-black.
  const std::uint64_t bits = d->value(source, kBitsPerSample).value_or(1);
  const std::uint64_t samples = d->value(source, kSamplesPerPixel).value_or(1);
  const std::uint64_t photometric = d->value(source, kPhotometric).value_or(PHOTOMETRIC_MINISBLACK);
  int bitsPerPixel = 0;
  if (photometric == PHOTOMETRIC_PALETTE) {
    // A palette picture reports its index depth, capped at 64.
    bitsPerPixel = static_cast<int>(std::min<std::uint64_t>(bits, 64));
  } else if (photometric == PHOTOMETRIC_SEPARATED) {
    // Separated pictures report 24, or 32 with more than four samples, whatever their bits per
    // sample.
    bitsPerPixel = samples > 4 ? 32 : 24;  // CMYK is shown as true colour
  } else {
    // Example: RGB at 8 bits with 3 samples gives 24; RGBA at 16 bits gives 64. The cap of 128
    // keeps the int small.
    bitsPerPixel = static_cast<int>(std::min<std::uint64_t>(bits * samples, 128));
  }
  return Result::success(HeaderInfo{static_cast<int>(*w), static_cast<int>(*h), bitsPerPixel});
}

int compressionOf(std::span<const std::uint8_t> bytes) {
  MemoryBytes source(bytes);
  const auto d = Directory::first(source);
  // Zero both when the header cannot be read and when the tag is absent.
  return d ? static_cast<int>(d->value(source, kCompression).value_or(0)) : 0;
}

// --- decoding --------------------------------------------------------------------

namespace {

// libtiff reads through the source; errors are kept, warnings dropped.
struct Client {
  ByteSource* source = nullptr;
  // The offset libtiff's next read starts at; reads and seeks move it.
  std::uint64_t position = 0;
  // Only the first error libtiff reports; damaged() shows it.
  QString error;
};

tmsize_t readProc(thandle_t h, void* buffer, tmsize_t size) {
  auto* c = static_cast<Client*>(h);
  if (size <= 0) return 0;
  // copy returns how many bytes it placed, possibly fewer than asked near the end, and the
  // position moves by only that many.
  const std::size_t got = c->source->copy(c->position, static_cast<std::size_t>(size), static_cast<std::uint8_t*>(buffer));
  c->position += got;
  return static_cast<tmsize_t>(got);
}

// The handle is opened for reading only, so any write reports failure.
tmsize_t writeProc(thandle_t, void*, tmsize_t) { return -1; }

toff_t seekProc(thandle_t h, toff_t offset, int whence) {
  auto* c = static_cast<Client*>(h);
  std::uint64_t base = 0;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = c->position; break;
    case SEEK_END: base = c->source->size(); break;
    default: return static_cast<toff_t>(-1);
  }
  // The position is set without checking it against size(); reads past the end rely on copy's
  // count.
  c->position = base + offset;
  return c->position;
}

int closeProc(thandle_t) { return 0; }
toff_t sizeProc(thandle_t h) { return static_cast<Client*>(h)->source->size(); }
// Returning 0 tells libtiff the file cannot be mapped, so it always reads through readProc.
int mapProc(thandle_t, void**, toff_t*) { return 0; }  // never mapped: reads are bounded
void unmapProc(thandle_t, void*, toff_t) {}

int onError(TIFF*, void* user, const char*, const char* format, va_list args) {
  auto* c = static_cast<Client*>(user);
  // Later errors are dropped; the kept message is cut to 255 characters by the buffer.
  if (c->error.isEmpty()) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    c->error = QString::fromLocal8Bit(text);
  }
  return 1;
}

int onWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffCloser {
  // TIFFClose runs on every return path once the handle is made, including failures after opening.
  void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffHandle = std::unique_ptr<TIFF, TiffCloser>;

QString damaged(const Client& c) {
  // Falls back to a generic reason when libtiff gave no message.
  return QStringLiteral("The TIFF picture cannot be decoded: %1")
      .arg(c.error.isEmpty() ? QStringLiteral("the data is damaged or cut short") : c.error);
}

QString tooMuchMemory() {
  return QStringLiteral("The TIFF picture is stored in pieces too large to decode within the memory limit");
}

// Scales 0..65535 to 0..255 with rounding. Example: 65535 gives (16711425 + 32895) >> 16 = 255,
// and 0 gives 0.
constexpr int scale16(int v) { return (v * 255 + 32895) >> 16; }

// Scanline reading, for the layouts most files use: no buffer beyond one
// row, whatever the strips are like.
class ScanlineReader {
 public:
  ScanlineReader(TIFF* tif) : tif_(tif) {}

  // Whether this reader handles the first page.
  bool supported() {
    std::uint16_t planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT, compression = COMPRESSION_NONE;
    // Defaulted reads fill libtiff's default when a tag is absent, so these locals hold real
    // values either way.
    TIFFGetFieldDefaulted(tif_, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_BITSPERSAMPLE, &bits_);
    TIFFGetFieldDefaulted(tif_, TIFFTAG_SAMPLESPERPIXEL, &samples_);
    // Photometric has no default here: without it the page goes to the RGBA reader.
    if (!TIFFGetField(tif_, TIFFTAG_PHOTOMETRIC, &photometric_)) return false;
    // Tiles, separate planes, signed or float samples and old-style JPEG are left to the RGBA
    // reader.
    if (TIFFIsTiled(tif_) || planar != PLANARCONFIG_CONTIG || format != SAMPLEFORMAT_UINT ||
        compression == COMPRESSION_OJPEG)
      return false;
    int colours = 0;
    switch (photometric_) {
      case PHOTOMETRIC_MINISWHITE:
      case PHOTOMETRIC_MINISBLACK:
        colours = 1;
        if (bits_ != 1 && bits_ != 2 && bits_ != 4 && bits_ != 8 && bits_ != 16) return false;
        break;
      case PHOTOMETRIC_PALETTE:
        colours = 1;
        if (bits_ != 1 && bits_ != 2 && bits_ != 4 && bits_ != 8) return false;
        // The palette is loaded now so convert() can index it for every pixel.
        if (!readPalette()) return false;
        break;
      case PHOTOMETRIC_RGB:
        colours = 3;
        if (bits_ != 8 && bits_ != 16) return false;
        break;
      case PHOTOMETRIC_SEPARATED: {
        // CMYK inks only (libtiff's RGBA reader knows no 16-bit CMYK).
        std::uint16_t inks = INKSET_CMYK;
        TIFFGetFieldDefaulted(tif_, TIFFTAG_INKSET, &inks);
        colours = 4;
        if (inks != INKSET_CMYK || (bits_ != 8 && bits_ != 16)) return false;
        break;
      }
      default: return false;
    }
    // Fewer samples than the photometric needs cannot be read row by row.
    if (samples_ < colours) return false;
    // The first extra sample is alpha when it says so (an unspecified one
    // after RGB too, as libtiff's own reader takes it).
    std::uint16_t extraCount = 0;
    std::uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(tif_, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    // Only the first extra sample is considered; others are skipped over by the sample stride.
    if (samples_ > colours && extraCount > 0 && extra) {
      if (extra[0] == EXTRASAMPLE_ASSOCALPHA || extra[0] == EXTRASAMPLE_UNASSALPHA) {
        alpha_ = colours;
        premultiplied_ = extra[0] == EXTRASAMPLE_ASSOCALPHA;
      } else if (extra[0] == EXTRASAMPLE_UNSPECIFIED && colours == 3) {
        alpha_ = colours;
        premultiplied_ = true;
      }
    }
    colours_ = colours;
    // Caps a pixel at 1024 bits, keeping the row-size products in read() small.
    return bits_ * std::uint64_t(samples_) <= 64 * 16;
  }

  bool hasAlpha() const { return alpha_ >= 0; }

  // Reads every row into `image` (RGB32 or ARGB32, the page's size),
  // asking `interrupt` before each.
  bool read(QImage& image, Interrupt* interrupt) {
    const tmsize_t lineBytes = TIFFScanlineSize(tif_);
    // Example: width 100 at 1 bit and 1 sample needs (100 + 7) / 8 = 13 bytes; a shorter libtiff
    // scanline is refused rather than read beyond.
    const std::uint64_t needed = (std::uint64_t(image.width()) * bits_ * samples_ + 7) / 8;
    if (lineBytes <= 0 || std::uint64_t(lineBytes) < needed) return false;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineBytes));
    for (int y = 0; y < image.height(); ++y) {
      if (shouldStop(interrupt)) return false;
      // Rows are asked for in order, which strip-compressed data needs; the sample argument is 0
      // because planes are contiguous.
      if (TIFFReadScanline(tif_, line.data(), static_cast<std::uint32_t>(y), 0) < 0) return false;
      convert(line.data(), reinterpret_cast<QRgb*>(image.scanLine(y)), image.width());
    }
    return true;
  }

 private:
  bool readPalette() {
    std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!TIFFGetField(tif_, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b) return false;
    // libtiff's colour map has one entry per index value: 256 at 8 bits, 2 at 1 bit.
    const int n = 1 << bits_;
    // Colour maps are 16-bit; some writers store 8-bit values in them.
    bool eightBit = true;
    // If every component is at most 255 the map is taken as 8-bit values; otherwise the high byte
    // of each is used.
    for (int i = 0; i < n; ++i)
      if (r[i] > 255 || g[i] > 255 || b[i] > 255) eightBit = false;
    palette_.resize(std::size_t(n));
    for (int i = 0; i < n; ++i)
      palette_[std::size_t(i)] = eightBit ? qRgb(r[i], g[i], b[i]) : qRgb(r[i] >> 8, g[i] >> 8, b[i] >> 8);
    return true;
  }

  // Sample `i` of a row, scaled to 0..255 (palette: the index).
  int sample(const std::uint8_t* row, std::size_t i) const {
    switch (bits_) {
      case 8: return row[i];
      case 16: {
        std::uint16_t v;
        std::memcpy(&v, row + 2 * i, 2);  // libtiff gives host order
        return scale16(v);
      }
      default: {
        const std::size_t bit = i * bits_;
        // Packed samples are read most significant bits first. Example: 4 bits, i = 3 gives bit
        // 12, byte 1, shift 8 − 4 − 4 = 0, mask 15; grey 15 then scales to 15 × 255 / 15 = 255.
        const int v = (row[bit / 8] >> (8 - bits_ - bit % 8)) & ((1 << bits_) - 1);
        // A palette index is masked to bits_, so it always lies within the 1 << bits_ palette
        // entries.
        return photometric_ == PHOTOMETRIC_PALETTE ? v : v * 255 / ((1 << bits_) - 1);
      }
    }
  }

  void convert(const std::uint8_t* row, QRgb* out, int width) const {
    for (int x = 0; x < width; ++x) {
      const std::size_t first = std::size_t(x) * samples_;
      // Alpha is the sample at alpha_ within the pixel; without one, every pixel is opaque.
      int a = alpha_ >= 0 ? sample(row, first + std::size_t(alpha_)) : 255;
      int r, g, b;
      if (colours_ == 4) {
        // Inks, 0 meaning none; black darkens whatever the others leave.
        const int k = 255 - sample(row, first + 3);
        r = (255 - sample(row, first)) * k / 255;
        g = (255 - sample(row, first + 1)) * k / 255;
        b = (255 - sample(row, first + 2)) * k / 255;
      } else if (colours_ == 3) {
        r = sample(row, first);
        g = sample(row, first + 1);
        b = sample(row, first + 2);
      } else if (photometric_ == PHOTOMETRIC_PALETTE) {
        const QRgb c = palette_[std::size_t(sample(row, first))];
        r = qRed(c);
        g = qGreen(c);
        b = qBlue(c);
      } else {
        // Min-is-white stores ink, so the grey value is inverted.
        r = g = b = photometric_ == PHOTOMETRIC_MINISWHITE ? 255 - sample(row, first) : sample(row, first);
      }
      // Undoes premultiplication with rounding. Example: r = 64, a = 128 gives (16320 + 64) / 128
      // = 128. Alpha 0 keeps the stored colour and 255 needs nothing.
      if (premultiplied_ && a > 0 && a < 255) {
        r = std::min(255, (r * 255 + a / 2) / a);
        g = std::min(255, (g * 255 + a / 2) / a);
        b = std::min(255, (b * 255 + a / 2) / a);
      }
      out[x] = qRgba(r, g, b, a);
    }
  }

  TIFF* tif_;
  // These start at the TIFF defaults, and supported() overwrites them.
  std::uint16_t bits_ = 1;
  std::uint16_t samples_ = 1;
  std::uint16_t photometric_ = 0;
  int colours_ = 1;
  // −1 when the page has no alpha sample.
  int alpha_ = -1;  // sample index of alpha
  bool premultiplied_ = false;
  std::vector<QRgb> palette_;
};

// libtiff's RGBA reader for every other layout (tiles, separate planes, CMYK,
// YCbCr, ...): it decodes one strip or tile at a time into the picture, as
// A, B, G, R bytes with premultiplied alpha. It is asked for one band of
// strips or tiles at a time, with `interrupt` asked between bands.
bool readRgba(TIFF* tif, QImage& image, Client& client, Interrupt* interrupt) {
  // libtiff's RGBA calls require a message buffer of 1024 bytes.
  char message[1024] = {};
  TIFFRGBAImage img;
  if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&img, tif, 0, message)) {
    // An error libtiff already reported through onError takes precedence over this message.
    if (client.error.isEmpty()) client.error = QString::fromLocal8Bit(message);
    return false;
  }
  // Rows in stored order, as the scanline reader gives them (the orientation
  // tag is not applied).
  img.req_orientation = img.orientation;
  std::uint32_t bandHeight = 0;
  if (TIFFIsTiled(tif))
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &bandHeight);
  else
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &bandHeight);
  // Tile length or rows per strip sets the band; clamping keeps it at least 1 and makes a single
  // band of a strip height larger than the picture.
  bandHeight = std::clamp<std::uint32_t>(bandHeight, 1, img.height);
  bool ok = true;
  for (std::uint32_t row = 0; ok && row < img.height; row += bandHeight) {
    if (shouldStop(interrupt)) {
      ok = false;
      break;
    }
    const std::uint32_t rows = std::min(bandHeight, img.height - row);
    // row_offset tells libtiff which rows to decode, and they land at that row of the image, whose
    // ARGB32 rows are packed one after another.
    img.row_offset = static_cast<int>(row);
    img.col_offset = 0;
    ok = TIFFRGBAImageGet(&img, reinterpret_cast<std::uint32_t*>(image.scanLine(static_cast<int>(row))), img.width,
                          rows) != 0;
  }
  // The RGBA state is ended whether or not every band succeeded.
  TIFFRGBAImageEnd(&img);
  if (!ok) return false;
  // libtiff packs each pixel as premultiplied R, G, B, A; this pass repacks them as QRgb and
  // unpremultiplies, as the scanline reader does.
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const std::uint32_t v = row[x];
      int r = static_cast<int>(TIFFGetR(v)), g = static_cast<int>(TIFFGetG(v)), b = static_cast<int>(TIFFGetB(v));
      const int a = static_cast<int>(TIFFGetA(v));
      if (a > 0 && a < 255) {
        r = std::min(255, (r * 255 + a / 2) / a);
        g = std::min(255, (g * 255 + a / 2) / a);
        b = std::min(255, (b * 255 + a / 2) / a);
      }
      row[x] = qRgba(r, g, b, a);
    }
  }
  return true;
}

}  // namespace

Outcome<QImage> decode(ByteSource& source, const DecodeRequest& request) {
  using Result = Outcome<QImage>;
  const auto h = header(source);
  if (!h) return Result::failure(h.error);
  // The pixel limit is checked before libtiff is opened or any memory is taken.
  if (!pixelCountOk(h->width, h->height, request.maxPixels))
    return Result::refused(refusedSizeText(Format::Tiff, h->width, h->height, request.maxPixels));
  const std::int64_t pictureBytes = std::int64_t(h->width) * h->height * 4;
  // What decodeBudget allows beyond the 4-bytes-a-pixel picture itself; libtiff's buffers must fit
  // within it.
  const std::int64_t working = decodeBudget(h->width, h->height) - pictureBytes;

  Client client;
  client.source = &source;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return Result::failure(QStringLiteral("Not enough memory for the TIFF decoder"));
  TIFFOpenOptionsSetErrorHandlerExtR(options, onError, &client);
  TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, &client);
  // No single buffer of libtiff's (a strip, a tile, a table) may exceed what
  // is left of the budget beside the picture.
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(std::max<std::int64_t>(working, 1 << 20)));
  // "m": never memory-mapped, so the file's pages do not count against us.
  const TiffHandle tif(TIFFClientOpenExt("picture", "rm", &client, readProc, writeProc, seekProc, closeProc, sizeProc,
                                         mapProc, unmapProc, options));
  // The options are only needed while opening; the handle keeps what it needs.
  TIFFOpenOptionsFree(options);
  if (!tif) return Result::failure(damaged(client));

  std::uint32_t width = 0, height = 0;
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
  // libtiff's reading of the size must agree with the hand-written parser's, since the limits
  // above were computed from it.
  if (std::int64_t(width) != h->width || std::int64_t(height) != h->height) return Result::failure(damaged(client));

  ScanlineReader lines(tif.get());
  const bool byLine = lines.supported();
  if (!byLine) {
    // The RGBA reader decodes a whole strip or tile at a time, so one piece larger than what is
    // left of the budget is refused rather than attempted.
    const std::uint64_t piece = TIFFIsTiled(tif.get()) ? TIFFTileSize64(tif.get()) : TIFFStripSize64(tif.get());
    if (piece == 0) return Result::failure(damaged(client));
    if (piece > std::uint64_t(working)) return Result::refused(tooMuchMemory());
  }
  QImage image(h->width, h->height, QImage::Format_ARGB32);
  if (image.isNull()) return Result::failure(QStringLiteral("Not enough memory for the TIFF picture"));
  const bool ok = byLine ? lines.read(image, request.interrupt) : readRgba(tif.get(), image, client, request.interrupt);
  // A stop during either reader is reported as an interruption, not as damage.
  if (!ok && request.interrupt && request.interrupt->stopRequested()) return Result::interrupted();
  if (!ok) return Result::failure(damaged(client));
  // The scanline path wrote alpha 255 everywhere when there was no alpha sample, so the picture is
  // relabelled RGB32 in place; the RGBA path always stays ARGB32.
  if (byLine && !lines.hasAlpha()) image.reinterpretAsFormat(QImage::Format_RGB32);
  return Result::success(std::move(image));
}

}  // namespace lvx::image::tiff
