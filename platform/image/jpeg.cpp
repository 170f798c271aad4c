#include "platform/image/jpeg.h"

#include "platform/image/tiff.h"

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

bool isFrameHeader(std::uint8_t marker) {
  // SOF0..SOF15 without DHT (C4), JPG (C8) and DAC (CC).
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Orientation tag 0x0112 of IFD0 in an EXIF block's TIFF structure: a SHORT
// with one value from 1 to 8; 1 for anything else.
int orientationFromTiff(std::span<const std::uint8_t> block) {
  MemoryBytes source(block);
  const auto ifd = tiff::Directory::first(source);
  if (!ifd) return 1;
  const auto v = ifd->inlineShort(0x0112);
  return v && *v >= 1 && *v <= 8 ? *v : 1;
}

// A window onto the source for walking markers byte by byte without a read
// per byte.
class Window {
 public:
  explicit Window(ByteSource& source) : source_(source) {}
  // The byte at `at`, or -1 past the end.
  int at(std::uint64_t pos) {
    if (pos < start_ || pos - start_ >= bytes_.size()) {
      bytes_ = source_.read(pos, kHeadBytes);
      start_ = pos;
      if (bytes_.empty()) return -1;
    }
    return bytes_[static_cast<std::size_t>(pos - start_)];
  }
  // Reads n bytes at pos (the window moves there).
  std::span<const std::uint8_t> take(std::uint64_t pos, std::size_t n) {
    bytes_ = source_.read(pos, n);
    start_ = pos;
    return bytes_;
  }

 private:
  ByteSource& source_;
  std::span<const std::uint8_t> bytes_;
  std::uint64_t start_ = 0;
};

// A frame header further into the file than this is not looked for.
constexpr std::uint64_t kMaxHeaderWalk = 64u << 20;
constexpr std::size_t kMaxExifBytes = 65535;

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

// libjpeg's own bookkeeping besides the whole-picture buffers.
constexpr std::int64_t kLibjpegBaseBytes = 4'000'000;

struct ErrorManager {
  jpeg_error_mgr pub;  // first, so the libjpeg pointer converts back
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
  bool sawEndOfData = false;
  bool overBudget = false;
  bool tooManyScans = false;
  bool interrupted = false;
  Interrupt* interrupt = nullptr;
};

[[noreturn]] void errorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  // NOTE: libjpeg-turbo keeps no backing store: a whole-picture buffer larger
  // than max_memory_to_use ends here instead of being allocated.
  if (cinfo->err->msg_code == JERR_NO_BACKING_STORE) err->overBudget = true;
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

// libjpeg's progress monitor: called per scanline batch read, and per row of
// blocks while the scans of a multi-scan file are taken in.
void monitorProgress(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (cinfo->is_decompressor && reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    err->tooManyScans = true;
    std::longjmp(err->jump, 1);
  }
  if (shouldStop(err->interrupt)) {
    err->interrupted = true;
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

// Puts stored row y of a picture of w x h (stored sizes) where EXIF
// orientation 2..8 takes it in the upright picture `dst`, so the picture is
// turned while it is decoded, without a second copy of it.
void placeRow(const QRgb* row, int y, int w, int h, int orientation, QImage& dst) {
  const qsizetype stride = dst.bytesPerLine() / 4;
  auto* base = reinterpret_cast<QRgb*>(dst.bits());
  switch (orientation) {
    case 2: {  // mirrored left-right
      QRgb* out = base + y * stride;
      for (int x = 0; x < w; ++x) out[w - 1 - x] = row[x];
      break;
    }
    case 3: {  // turned half a turn
      QRgb* out = base + (h - 1 - y) * stride;
      for (int x = 0; x < w; ++x) out[w - 1 - x] = row[x];
      break;
    }
    case 4:  // mirrored top-bottom
      std::memcpy(base + (h - 1 - y) * stride, row, std::size_t(w) * 4);
      break;
    // 5..8: stored rows become columns. 5 transpose, 6 quarter turn
    // clockwise, 7 transverse, 8 counter-clockwise.
    case 5:
      for (int x = 0; x < w; ++x) base[x * stride + y] = row[x];
      break;
    case 6:
      for (int x = 0; x < w; ++x) base[x * stride + (h - 1 - y)] = row[x];
      break;
    case 7:
      for (int x = 0; x < w; ++x) base[(w - 1 - x) * stride + (h - 1 - y)] = row[x];
      break;
    case 8:
      for (int x = 0; x < w; ++x) base[(w - 1 - x) * stride + y] = row[x];
      break;
    default:
      std::memcpy(base + y * stride, row, std::size_t(w) * 4);
      break;
  }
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

Outcome<Header> readHeader(ByteSource& source, bool* needMoreData) {
  auto more = [&] {
    if (needMoreData) *needMoreData = true;
    return Outcome<Header>::failure(QStringLiteral("The JPEG file ends before its frame header"));
  };
  auto corrupt = [](const char* why) {
    return Outcome<Header>::failure(QStringLiteral("The JPEG file is damaged: %1").arg(QLatin1String(why)));
  };
  if (needMoreData) *needMoreData = false;
  const auto start = source.read(0, 3);
  static constexpr std::uint8_t kStart[] = {0xFF, 0xD8, 0xFF};
  if (start.size() < 3) {
    if (std::equal(start.begin(), start.end(), kStart)) return more();
    return Outcome<Header>::failure(QStringLiteral("Not a JPEG file"));
  }
  if (!sniff(start)) return Outcome<Header>::failure(QStringLiteral("Not a JPEG file"));

  Window w(source);
  int orientation = 1;
  bool sawExif = false;
  std::uint64_t pos = 2;
  // Each pass consumes at least one byte.
  for (;;) {
    if (pos > kMaxHeaderWalk) return corrupt("no frame header in its first 64 MB");
    // Markers start with 0xFF, possibly repeated as fill; stray bytes before a
    // marker are skipped as libjpeg does.
    int b = 0;
    while ((b = w.at(pos)) >= 0 && b != 0xFF) ++pos;
    while ((b = w.at(pos)) == 0xFF) ++pos;
    if (b < 0) return more();
    const auto marker = static_cast<std::uint8_t>(b);
    ++pos;
    if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (marker == 0xD9) return corrupt("no frame header before the end");
    if (marker == 0xDA) return corrupt("scan before the frame header");
    ByteCursor length(w.take(pos, 2), ByteOrder::BigEndian);
    const std::uint16_t n = length.u16();
    if (length.failed()) return more();
    if (n < 2) return corrupt("bad segment length");
    const std::uint64_t payload = pos + 2;
    const std::uint64_t end = pos + n;

    if (isFrameHeader(marker)) {
      if (n < 8) return corrupt("short frame header");
      ByteCursor frame(w.take(payload, 6), ByteOrder::BigEndian);
      frame.skip(1);  // precision
      Header h;
      h.height = frame.u16();
      h.width = frame.u16();
      h.components = frame.u8();
      if (frame.failed()) return more();
      h.orientation = orientation;
      if (h.width == 0 || h.height == 0) return corrupt("zero width or height");
      if (h.components == 0) return corrupt("no colour components");
      return Outcome<Header>::success(h);
    }
    if (marker == 0xE1 && !sawExif) {
      // Only the first EXIF block counts; a cut one is read as far as it goes.
      const auto block = w.take(payload, std::min<std::size_t>(n - 2, kMaxExifBytes));
      ByteCursor exif(block);
      if (exif.matches({'E', 'x', 'i', 'f', 0, 0})) {
        sawExif = true;
        orientation = orientationFromTiff(block.subspan(6));
      }
    }
    if (end > source.size()) return more();
    pos = end;
  }
}

Outcome<Header> readHeader(std::span<const std::uint8_t> bytes, bool* needMoreData) {
  MemoryBytes source(bytes);
  return readHeader(source, needMoreData);
}

Outcome<HeaderInfo> header(ByteSource& source) {
  const auto h = readHeader(source);
  if (!h) return Outcome<HeaderInfo>::failure(h.error);
  return Outcome<HeaderInfo>::success(HeaderInfo{h->uprightWidth(), h->uprightHeight(), h->bitsPerPixel()});
}

int autoDenominator(int width, int height, int requestedWidth, int requestedHeight) {
  for (int d : {8, 4, 2})
    if (scaledSize(width, d) >= requestedWidth && scaledSize(height, d) >= requestedHeight) return d;
  return 1;
}

Outcome<QImage> decode(std::span<const std::uint8_t> bytes, int denominator, std::int64_t maxPixels,
                       std::int64_t budget, Interrupt* interrupt) {
  if (denominator != 1 && denominator != 2 && denominator != 4 && denominator != 8)
    return Outcome<QImage>::failure(QStringLiteral("JPEG pictures decode at 1/1, 1/2, 1/4 or 1/8 only"));
  bool more = false;
  const auto header = readHeader(bytes, &more);
  if (!header)
    return Outcome<QImage>::failure(more ? QStringLiteral("The JPEG file ends before its picture data")
                                         : header.error);
  // The cap holds for the size decoded: a panorama too large at full size
  // may still be read at a quarter of it.
  const int outWidth = scaledSize(header->uprightWidth(), denominator);
  const int outHeight = scaledSize(header->uprightHeight(), denominator);
  if (!pixelCountOk(outWidth, outHeight, maxPixels)) return Outcome<QImage>::refused(tooLargeText(maxPixels));
  if (budget < 0) budget = decodeBudget(header->width, header->height);
  const std::int64_t decoderBytes =
      budget - static_cast<std::int64_t>(bytes.size()) - std::int64_t(outWidth) * outHeight * 4;
  const QString overBudget = QStringLiteral(
      "The JPEG picture needs more memory than one picture may take (a large progressive or multi-scan file)");
  if (decoderBytes < kLibjpegBaseBytes) return Outcome<QImage>::refused(overBudget);

  // libjpeg reports errors by longjmp back to the setjmp below. All state the
  // decoder changes lives in one heap block whose pointer is set before the
  // setjmp, so nothing the error path reads is an indeterminate local.
  struct Job {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    QImage image;
    std::vector<std::uint8_t> rows;
  };
  const auto job = std::make_unique<Job>();
  jpeg_decompress_struct& cinfo = job->cinfo;
  cinfo.err = &job->err.pub;
  installErrorManager(job->err);
  jpeg_create_decompress(&cinfo);
  const auto end = [&](Outcome<QImage> result) {
    jpeg_destroy_decompress(&cinfo);
    return result;
  };
  const auto fail = [&](const QString& why) { return end(Outcome<QImage>::failure(why)); };
  job->err.interrupt = interrupt;
  if (setjmp(job->err.jump)) {
    if (job->err.interrupted) return end(Outcome<QImage>::interrupted());
    if (job->err.overBudget) return end(Outcome<QImage>::refused(overBudget));
    if (job->err.tooManyScans)
      return end(Outcome<QImage>::refused(
          QStringLiteral("The JPEG picture cannot be decoded: it has more than %1 scans").arg(kMaxScans)));
    return fail(QStringLiteral("The JPEG picture cannot be decoded: %1").arg(QString::fromLocal8Bit(job->err.message)));
  }

  // Whole-picture coefficient buffers (progressive and multi-scan files) are
  // refused above what is left of the budget.
  cinfo.mem->max_memory_to_use = static_cast<long>(decoderBytes);
  job->progress.progress_monitor = monitorProgress;
  cinfo.progress = &job->progress;
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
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
  jpeg_calc_output_dimensions(&cinfo);
  const int width = static_cast<int>(cinfo.output_width);
  const int height = static_cast<int>(cinfo.output_height);
  if (!pixelCountOk(width, height, maxPixels)) return end(Outcome<QImage>::refused(tooLargeText(maxPixels)));
  const int orientation = header->orientation;
  const bool turned = orientation >= 5;
  job->image = QImage(turned ? height : width, turned ? width : height, QImage::Format_RGB32);
  if (job->image.isNull()) return fail(QStringLiteral("Not enough memory for the JPEG picture"));
  jpeg_start_decompress(&cinfo);

  if (!cmyk && orientation == 1) {
    // Straight into the picture, eight rows at a time.
    JSAMPROW rows[8];
    while (cinfo.output_scanline < cinfo.output_height) {
      const int first = static_cast<int>(cinfo.output_scanline);
      const int n = std::min(8, height - first);
      for (int i = 0; i < n; ++i) rows[i] = job->image.scanLine(first + i);
      jpeg_read_scanlines(&cinfo, rows, static_cast<JDIMENSION>(n));
    }
  } else {
    // A row at a time through a buffer: CMYK becomes RGB, and the row goes
    // where the orientation puts it.
    job->rows.resize(std::size_t(width) * 4 * (cmyk ? 2 : 1));
    JSAMPROW row = job->rows.data();
    auto* rgb = reinterpret_cast<QRgb*>(job->rows.data() + (cmyk ? std::size_t(width) * 4 : 0));
    while (cinfo.output_scanline < cinfo.output_height) {
      const int y = static_cast<int>(cinfo.output_scanline);
      jpeg_read_scanlines(&cinfo, &row, 1);
      if (cmyk) cmykRowToRgb32(row, rgb, width, cinfo.saw_Adobe_marker);
      placeRow(rgb, y, width, height, orientation, job->image);
    }
  }
  // The progress monitor runs at the start of every jpeg_read_scanlines call;
  // the last batch's check comes here.
  if (shouldStop(interrupt)) return end(Outcome<QImage>::interrupted());
  // What follows the last scan line (more scans of a progressive file already
  // absorbed, the end marker) is of no interest and may be missing in a cut
  // file, so the decoder is dropped without finishing.
  jpeg_destroy_decompress(&cinfo);
  return Outcome<QImage>::success(std::move(job->image));
}

Outcome<QImage> decode(ByteSource& source, const DecodeRequest& request) {
  const auto h = readHeader(source);
  if (!h) return Outcome<QImage>::failure(h.error);
  const std::int64_t budget = decodeBudget(h->width, h->height);
  const std::int64_t outputBytes = std::int64_t(scaledSize(h->width, request.denominator)) *
                                   scaledSize(h->height, request.denominator) * 4;
  const auto bytes = source.all(static_cast<std::uint64_t>(std::max<std::int64_t>(budget - outputBytes, 0)));
  if (!bytes) return Outcome<QImage>::refused(QStringLiteral("The JPEG file is too large to decode within the memory one picture may take"));
  return decode(*bytes, request.denominator, request.maxPixels, budget, request.interrupt);
}

namespace {

// A non-premultiplied pixel laid on white.
QRgb onWhite(QRgb p) {
  const int a = qAlpha(p);
  if (a == 255) return p;
  const auto mix = [a](int c) { return (c * a + 255 * (255 - a) + 127) / 255; };
  return qRgb(mix(qRed(p)), mix(qGreen(p)), mix(qBlue(p)));
}

}  // namespace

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
    std::vector<QRgb> flattened;  // one row laid on white (pictures with alpha)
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
  // NOTE: a JPEG file has no alpha. A picture with transparency is laid on
  // white, row by row, as the grid, the preview and a gallery page show it;
  // dropping the alpha byte would show its transparent parts in whatever
  // colour they happen to hold (black, mostly).
  const bool alpha = source.format() == QImage::Format_ARGB32;
  if (alpha) job->flattened.resize(static_cast<std::size_t>(source.width()));
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uchar* line = source.constScanLine(static_cast<int>(cinfo.next_scanline));
    if (alpha) {
      const auto* in = reinterpret_cast<const QRgb*>(line);
      for (std::size_t x = 0; x < job->flattened.size(); ++x) job->flattened[x] = onWhite(in[x]);
      line = reinterpret_cast<const uchar*>(job->flattened.data());
    }
    auto row = const_cast<JSAMPROW>(line);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return Outcome<QByteArray>::success(std::move(job->out));
}

}  // namespace lvx::image::jpeg
