#include "platform/image/jpeg.h"

#include <QtEndian>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

// libjpeg's headers need <cstdio> first and are C.
#include <jerror.h>
#include <jpeglib.h>

namespace lvx::image::jpeg {
namespace {

// --- header walk -----------------------------------------------------------

// Big-endian / little-endian reads from a span; the caller checks the bounds.
std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

bool isFrameHeader(std::uint8_t marker) {
  // SOF0..SOF15 without DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// A bounded reader over the TIFF block of an EXIF segment. Every read checks
// its range; a read outside the block yields nothing.
class TiffReader {
 public:
  explicit TiffReader(std::span<const std::uint8_t> data) : data_(data) {}
  bool init() {
    if (data_.size() < 8) return false;
    if (data_[0] == 'I' && data_[1] == 'I') {
      little_ = true;
    } else if (data_[0] == 'M' && data_[1] == 'M') {
      little_ = false;
    } else {
      return false;
    }
    std::uint16_t magic = 0;
    return u16(2, magic) && magic == 42;
  }
  bool u16(std::size_t at, std::uint16_t& out) const {
    if (at > data_.size() || data_.size() - at < 2) return false;
    const std::uint8_t* p = data_.data() + at;
    out = little_ ? static_cast<std::uint16_t>(p[0] | p[1] << 8) : be16(p);
    return true;
  }
  bool u32(std::size_t at, std::uint32_t& out) const {
    std::uint16_t a = 0, b = 0;
    if (!u16(at, a) || !u16(at + 2, b)) return false;
    out = little_ ? (std::uint32_t(b) << 16 | a) : (std::uint32_t(a) << 16 | b);
    return true;
  }

 private:
  std::span<const std::uint8_t> data_;
  bool little_ = true;
};

// Orientation tag 0x0112 of IFD0 in a TIFF block; 1 for anything unexpected.
int orientationFromTiff(std::span<const std::uint8_t> tiff) {
  TiffReader r(tiff);
  std::uint32_t ifd = 0;
  std::uint16_t count = 0;
  if (!r.init() || !r.u32(4, ifd) || !r.u16(ifd, count)) return 1;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = std::size_t(ifd) + 2 + std::size_t(i) * 12;
    std::uint16_t tag = 0, type = 0, value = 0;
    std::uint32_t n = 0;
    if (!r.u16(entry, tag) || !r.u16(entry + 2, type) || !r.u32(entry + 4, n) || !r.u16(entry + 8, value))
      return 1;
    if (tag != 0x0112) continue;
    // SHORT, one value, stored in the first half of the value field.
    if (type != 3 || n != 1 || value < 1 || value > 8) return 1;
    return value;
  }
  return 1;
}

QString megapixelText(std::int64_t maxPixels) {
  if (maxPixels == kMaxPixels) return QString::fromLatin1(kMaxPixelsText);
  return QStringLiteral("%1 megapixels").arg(static_cast<double>(maxPixels) / 1e6);
}

QString tooLargeText(std::int64_t maxPixels) {
  return QStringLiteral("The picture is larger than %1").arg(megapixelText(maxPixels));
}

// --- libjpeg glue ------------------------------------------------------------

// Pictures up to this size are encoded with optimised Huffman tables. They
// cost a second pass with a fixed set-up of about 0.06 ms; a 100 x 75
// thumbnail comes out about 12 % smaller (and is read back on every visit of
// its folder), while a 1000 x 750 picture gains 3 % for 2.5 times the time.
constexpr qint64 kOptimizeCodingMaxPixels = 300'000;

// A progressive file may hold any number of scans; each costs a pass over the
// coefficients. Real encoders write about a dozen, hostile files thousands.
constexpr int kMaxScans = 500;

struct ErrorManager {
  jpeg_error_mgr pub;  // first, so the libjpeg pointer converts back
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
  bool sawEndOfData = false;
};

[[noreturn]] void errorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings (corrupt data, early end of file) are not fatal: libjpeg goes on
// and fills what is missing. Nothing is printed.
void emitMessage(j_common_ptr cinfo, int level) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (level < 0) {
    ++cinfo->err->num_warnings;
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) err->sawEndOfData = true;
  }
}

void outputMessage(j_common_ptr) {}

void limitScans(j_common_ptr cinfo) {
  if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, "more than %d scans", kMaxScans);
    std::longjmp(err->jump, 1);
  }
}

void installErrorManager(ErrorManager& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = errorExit;
  err.pub.emit_message = emitMessage;
  err.pub.output_message = outputMessage;
}

// RGB32 in memory is B, G, R, 0xFF on little-endian machines.
constexpr J_COLOR_SPACE kRgb32Decode = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRA : JCS_EXT_ARGB;
constexpr J_COLOR_SPACE kRgb32Encode = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

// CMYK rows to RGB32. Adobe writes CMYK (and YCCK) inverted, 0 meaning full
// ink; a file without the Adobe marker is taken as plain CMYK.
void cmykRowToRgb32(const std::uint8_t* in, QRgb* out, int width, bool inverted) {
  for (int x = 0; x < width; ++x, in += 4) {
    int c = in[0], m = in[1], y = in[2], k = in[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    out[x] = qRgb((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
  }
}

// Applies EXIF orientation 2..8 so the picture is upright.
QImage orient(const QImage& src, int orientation) {
  if (orientation <= 1 || orientation > 8) return src;
  const int w = src.width(), h = src.height();
  const bool swap = orientation >= 5;
  QImage dst(swap ? h : w, swap ? w : h, src.format());
  if (dst.isNull()) return {};
  const int dw = dst.width(), dh = dst.height();
  for (int dy = 0; dy < dh; ++dy) {
    auto* out = reinterpret_cast<QRgb*>(dst.scanLine(dy));
    switch (orientation) {
      case 2: {  // mirrored left-right
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(dy));
        for (int dx = 0; dx < dw; ++dx) out[dx] = in[w - 1 - dx];
        break;
      }
      case 3: {  // turned half a turn
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(h - 1 - dy));
        for (int dx = 0; dx < dw; ++dx) out[dx] = in[w - 1 - dx];
        break;
      }
      case 4:  // mirrored top-bottom
        std::memcpy(out, src.constScanLine(h - 1 - dy), std::size_t(dw) * 4);
        break;
      default: {
        // 5..8: rows of the result are columns of the source.
        // 5 transpose, 6 quarter turn clockwise, 7 transverse, 8 counter-clockwise.
        const int sx = (orientation == 5 || orientation == 6) ? dy : w - 1 - dy;
        const bool up = orientation == 6 || orientation == 7;  // walk the column bottom-up
        const auto* base = src.constBits() + std::size_t(sx) * 4;
        const qsizetype stride = src.bytesPerLine();
        for (int dx = 0; dx < dw; ++dx) {
          const int sy = up ? h - 1 - dx : dx;
          out[dx] = *reinterpret_cast<const QRgb*>(base + sy * stride);
        }
      }
    }
  }
  return dst;
}

// Writes compressed bytes straight into a QByteArray, growing it as needed.
struct ByteArrayDestination {
  jpeg_destination_mgr pub;  // first, so the libjpeg pointer converts back
  QByteArray* out;
};

void destInit(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<ByteArrayDestination*>(cinfo->dest);
  d->pub.next_output_byte = reinterpret_cast<JOCTET*>(d->out->data());
  d->pub.free_in_buffer = static_cast<std::size_t>(d->out->size());
}

boolean destGrow(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<ByteArrayDestination*>(cinfo->dest);
  // libjpeg calls this only when the buffer is full.
  const qsizetype used = d->out->size();
  d->out->resize(std::max<qsizetype>(used * 2, 4096));
  d->pub.next_output_byte = reinterpret_cast<JOCTET*>(d->out->data()) + used;
  d->pub.free_in_buffer = static_cast<std::size_t>(d->out->size() - used);
  return TRUE;
}

void destTerm(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<ByteArrayDestination*>(cinfo->dest);
  d->out->resize(d->out->size() - static_cast<qsizetype>(d->pub.free_in_buffer));
}

}  // namespace

bool sniff(std::span<const std::uint8_t> b) { return b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF; }

Outcome<Header> readHeader(std::span<const std::uint8_t> bytes, bool* needMoreData) {
  auto more = [&] {
    if (needMoreData) *needMoreData = true;
    return Outcome<Header>::failure(QStringLiteral("The JPEG file ends before its frame header"));
  };
  auto corrupt = [](const char* why) {
    return Outcome<Header>::failure(QStringLiteral("The JPEG file is damaged: %1").arg(QLatin1String(why)));
  };
  if (needMoreData) *needMoreData = false;
  static constexpr std::uint8_t kStart[] = {0xFF, 0xD8, 0xFF};
  if (bytes.size() < 3) {
    if (std::equal(bytes.begin(), bytes.end(), kStart)) return more();
    return Outcome<Header>::failure(QStringLiteral("Not a JPEG file"));
  }
  if (!sniff(bytes)) return Outcome<Header>::failure(QStringLiteral("Not a JPEG file"));

  const std::size_t size = bytes.size();
  const std::uint8_t* b = bytes.data();
  int orientation = 1;
  bool sawExif = false;
  std::size_t pos = 2;
  // Each pass consumes at least one byte, so the walk ends within the buffer.
  for (;;) {
    // Markers start with 0xFF, possibly repeated as fill; stray bytes before a
    // marker are skipped as libjpeg does.
    while (pos < size && b[pos] != 0xFF) ++pos;
    while (pos < size && b[pos] == 0xFF) ++pos;
    if (pos >= size) return more();
    const std::uint8_t marker = b[pos++];
    if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9) return corrupt("no frame header before the end");
    if (marker == 0xDA) return corrupt("scan before the frame header");
    if (size - pos < 2) return more();
    const std::size_t length = be16(b + pos);
    if (length < 2) return corrupt("bad segment length");
    const std::size_t payload = pos + 2;
    const std::size_t end = pos + length;

    if (isFrameHeader(marker)) {
      if (length < 8) return corrupt("short frame header");
      if (size - payload < 6) return more();
      Header h;
      h.height = be16(b + payload + 1);
      h.width = be16(b + payload + 3);
      h.components = b[payload + 5];
      h.orientation = orientation;
      if (h.width == 0 || h.height == 0) return corrupt("zero width or height");
      if (h.components == 0) return corrupt("no colour components");
      return Outcome<Header>::success(h);
    }
    if (marker == 0xE1 && !sawExif) {
      // Only the first EXIF block counts; a cut one is read as far as it goes.
      const std::size_t avail = std::min(end, size);
      static constexpr char kExif[] = {'E', 'x', 'i', 'f', 0, 0};
      if (avail >= payload + 6 && std::memcmp(b + payload, kExif, 6) == 0) {
        sawExif = true;
        orientation = orientationFromTiff(bytes.subspan(payload + 6, avail - payload - 6));
      }
    }
    if (end > size) return more();
    pos = end;
  }
}

int autoDenominator(int width, int height, int requestedWidth, int requestedHeight) {
  for (int d : {8, 4, 2})
    if (scaledSize(width, d) >= requestedWidth && scaledSize(height, d) >= requestedHeight) return d;
  return 1;
}

Outcome<QImage> decode(std::span<const std::uint8_t> bytes, int denominator, std::int64_t maxPixels) {
  if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8)
    return Outcome<QImage>::failure(QStringLiteral("JPEG pictures decode at 1/1, 1/2, 1/4 or 1/8 only"));
  bool more = false;
  const auto header = readHeader(bytes, &more);
  if (!header)
    return Outcome<QImage>::failure(more ? QStringLiteral("The JPEG file ends before its picture data")
                                         : header.error);
  if (!pixelCountOk(header->width, header->height, maxPixels))
    return Outcome<QImage>::failure(tooLargeText(maxPixels));

  // libjpeg reports errors by longjmp back to the setjmp below. All state the
  // decoder changes lives in one heap block whose pointer is set before the
  // setjmp, so nothing the error path reads is an indeterminate local.
  struct Job {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    QImage image;
    std::vector<std::uint8_t> cmykRow;
  };
  const auto job = std::make_unique<Job>();
  jpeg_decompress_struct& cinfo = job->cinfo;
  cinfo.err = &job->err.pub;
  installErrorManager(job->err);
  jpeg_create_decompress(&cinfo);
  const auto fail = [&](const QString& why) {
    jpeg_destroy_decompress(&cinfo);
    return Outcome<QImage>::failure(why);
  };
  if (setjmp(job->err.jump))
    return fail(QStringLiteral("The JPEG picture cannot be decoded: %1").arg(QString::fromLocal8Bit(job->err.message)));

  job->progress.progress_monitor = limitScans;
  cinfo.progress = &job->progress;
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  if (!pixelCountOk(cinfo.image_width, cinfo.image_height, maxPixels)) return fail(tooLargeText(maxPixels));
  // The first scan's header has been read: a file that ends here has no
  // picture data at all, and is refused rather than shown as flat grey.
  if (job->err.sawEndOfData || cinfo.src->bytes_in_buffer == 0)
    return fail(QStringLiteral("The JPEG file ends before its picture data"));

  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB: cinfo.out_color_space = kRgb32Decode; break;
    case JCS_CMYK:
    case JCS_YCCK: cinfo.out_color_space = JCS_CMYK; break;
    default: return fail(QStringLiteral("The JPEG picture has an unsupported colour space"));
  }
  cinfo.scale_num = 1;
  cinfo.scale_denom = static_cast<unsigned>(denominator);
  // NOTE: at 1/2 and smaller libjpeg uses its reduced inverse DCTs, which do
  // not look at dct_method; at full size the accurate integer one keeps
  // quality.
  cinfo.dct_method = JDCT_ISLOW;
  cinfo.do_fancy_upsampling = TRUE;
  jpeg_start_decompress(&cinfo);

  const int width = static_cast<int>(cinfo.output_width);
  const int height = static_cast<int>(cinfo.output_height);
  job->image = QImage(width, height, QImage::Format_RGB32);
  if (job->image.isNull()) return fail(QStringLiteral("Not enough memory for the JPEG picture"));
  if (!cmyk) {
    JSAMPROW rows[8];
    while (cinfo.output_scanline < cinfo.output_height) {
      const int first = static_cast<int>(cinfo.output_scanline);
      const int n = std::min(8, height - first);
      for (int i = 0; i < n; ++i) rows[i] = job->image.scanLine(first + i);
      jpeg_read_scanlines(&cinfo, rows, static_cast<JDIMENSION>(n));
    }
  } else {
    job->cmykRow.resize(std::size_t(width) * 4);
    JSAMPROW row = job->cmykRow.data();
    while (cinfo.output_scanline < cinfo.output_height) {
      const int y = static_cast<int>(cinfo.output_scanline);
      jpeg_read_scanlines(&cinfo, &row, 1);
      cmykRowToRgb32(row, reinterpret_cast<QRgb*>(job->image.scanLine(y)), width, cinfo.saw_Adobe_marker);
    }
  }
  // What follows the last scan line (more scans of a progressive file already
  // absorbed, the end marker) is of no interest and may be missing in a cut
  // file, so the decoder is dropped without finishing.
  jpeg_destroy_decompress(&cinfo);
  QImage image = std::move(job->image);

  if (header->orientation > 1) {
    image = orient(image, header->orientation);
    if (image.isNull()) return Outcome<QImage>::failure(QStringLiteral("Not enough memory for the JPEG picture"));
  }
  return Outcome<QImage>::success(std::move(image));
}

Outcome<QByteArray> encode(const QImage& image, int quality) {
  if (image.isNull()) return Outcome<QByteArray>::failure(QStringLiteral("There is no picture to encode"));
  // RGB32 and ARGB32 are read as they are (the alpha byte is skipped).
  QImage source = image;
  if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32)
    source = source.convertToFormat(source.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (source.isNull()) return Outcome<QByteArray>::failure(QStringLiteral("Not enough memory for the JPEG picture"));

  // See decode() for why the state lives in one heap block.
  struct Job {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    ByteArrayDestination dest;
    QByteArray out;
  };
  const auto job = std::make_unique<Job>();
  jpeg_compress_struct& cinfo = job->cinfo;
  cinfo.err = &job->err.pub;
  installErrorManager(job->err);
  jpeg_create_compress(&cinfo);
  if (setjmp(job->err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return Outcome<QByteArray>::failure(
        QStringLiteral("The JPEG picture cannot be encoded: %1").arg(QString::fromLocal8Bit(job->err.message)));
  }
  // A first guess of the compressed size saves most regrowing.
  job->out.resize(std::max<qsizetype>(4096, qsizetype(source.width()) * source.height() / 4));
  job->dest.out = &job->out;
  job->dest.pub.init_destination = destInit;
  job->dest.pub.empty_output_buffer = destGrow;
  job->dest.pub.term_destination = destTerm;
  cinfo.dest = &job->dest.pub;

  cinfo.image_width = static_cast<JDIMENSION>(source.width());
  cinfo.image_height = static_cast<JDIMENSION>(source.height());
  cinfo.input_components = 4;
  cinfo.in_color_space = kRgb32Encode;
  jpeg_set_defaults(&cinfo);
  // 0 means "lowest" like 1 does.
  jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
  // 4:2:0 chroma.
  cinfo.comp_info[0].h_samp_factor = 2;
  cinfo.comp_info[0].v_samp_factor = 2;
  cinfo.comp_info[1].h_samp_factor = cinfo.comp_info[1].v_samp_factor = 1;
  cinfo.comp_info[2].h_samp_factor = cinfo.comp_info[2].v_samp_factor = 1;
  cinfo.dct_method = JDCT_ISLOW;
  cinfo.optimize_coding = qint64(source.width()) * source.height() <= kOptimizeCodingMaxPixels ? TRUE : FALSE;
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    auto row = const_cast<JSAMPROW>(source.constScanLine(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return Outcome<QByteArray>::success(std::move(job->out));
}

}  // namespace lvx::image::jpeg
