#include "platform/image/png.h"

#include <QtEndian>

#include <csetjmp>
#include <cstring>
#include <memory>

#include <png.h>

namespace lvx::image::png {
namespace {

constexpr std::initializer_list<std::uint8_t> kSignature{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// libpng reports errors by longjmp to the setjmp in decode(); the state it
// may change lives in one heap block (see the JPEG decoder).
struct Job {
  ByteSource* source = nullptr;
  std::uint64_t position = 0;
  char message[200] = {};
  QImage image;
};

[[noreturn]] void onError(png_structp png, png_const_charp message) {
  auto* job = static_cast<Job*>(png_get_error_ptr(png));
  std::strncpy(job->message, message, sizeof job->message - 1);
  png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, png_size_t n) {
  auto* job = static_cast<Job*>(png_get_io_ptr(png));
  const std::size_t got = job->source->copy(job->position, n, out);
  job->position += got;
  if (got != n) png_error(png, "the file ends early");
}

}  // namespace

bool sniff(std::span<const std::uint8_t> bytes) { return ByteCursor(bytes).matches(kSignature); }

Outcome<HeaderInfo> readHeader(std::span<const std::uint8_t> bytes) {
  using Result = Outcome<HeaderInfo>;
  ByteCursor c(bytes, ByteOrder::BigEndian);
  if (!c.matches(kSignature)) return Result::failure(QStringLiteral("Not a PNG file"));
  c.skip(8);
  const std::uint32_t length = c.u32();
  const bool ihdr = c.matches({'I', 'H', 'D', 'R'});
  c.skip(4);
  const std::uint32_t width = c.u32(), height = c.u32();
  const int depth = c.u8(), colourType = c.u8();
  if (c.failed()) return Result::failure(QStringLiteral("The PNG header is truncated"));
  if (length != 13 || !ihdr) return Result::failure(QStringLiteral("The PNG file does not start with its header chunk"));
  if (width == 0 || height == 0) return Result::failure(QStringLiteral("The PNG picture has no pixels"));
  if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
    return Result::failure(QStringLiteral("The PNG picture is larger than %1").arg(QLatin1String(kMaxPixelsText)));
  int samples = 0;
  switch (colourType) {
    case 0: samples = 1; break;  // grey
    case 2: samples = 3; break;  // RGB
    case 3: samples = 1; break;  // palette
    case 4: samples = 2; break;  // grey and alpha
    case 6: samples = 4; break;  // RGBA
    default: return Result::failure(QStringLiteral("Unknown PNG colour type %1").arg(colourType));
  }
  return Result::success(HeaderInfo{static_cast<int>(width), static_cast<int>(height), samples * depth});
}

Outcome<HeaderInfo> header(ByteSource& source) { return readHeader(source.read(0, 64)); }

Outcome<QImage> decode(ByteSource& source, const DecodeRequest& request) {
  using Result = Outcome<QImage>;
  const auto h = header(source);
  if (!h) return Result::failure(h.error);
  if (!pixelCountOk(h->width, h->height, request.maxPixels))
    return Result::refused(refusedSizeText(Format::Png, h->width, h->height, request.maxPixels));

  const auto job = std::make_unique<Job>();
  job->source = &source;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, job.get(), onError, onWarning);
  if (!png) return Result::failure(QStringLiteral("Not enough memory for the PNG decoder"));
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return Result::failure(QStringLiteral("Not enough memory for the PNG decoder"));
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Result::failure(QStringLiteral("The PNG picture cannot be decoded: %1").arg(QString::fromLatin1(job->message)));
  }
  png_set_read_fn(png, job.get(), readBytes);
  // Our own cap decides the size; libpng's default limit of a million pixels
  // per side would refuse some panoramas. Some writers use a zlib window
  // larger than they declare: accept it, as other readers do.
  png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
#if defined(PNG_MAXIMUM_INFLATE_WINDOW) && defined(PNG_SET_OPTION_SUPPORTED)
  png_set_option(png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
#endif
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, colourType = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colourType, &interlace, nullptr, nullptr);
  const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  // Everything becomes 8-bit BGRA in memory (ARGB32 on little-endian hosts):
  // palettes and small grey values expanded, a transparent colour turned into
  // alpha, 16-bit samples scaled (rounded), grey made colour.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
    png_set_bgr(png);
    if (!alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  } else {
    if (alpha)
      png_set_swap_alpha(png);
    else
      png_set_filler(png, 0xFF, PNG_FILLER_BEFORE);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != std::size_t(width) * 4)
    png_error(png, "unexpected row layout");

  job->image = QImage(static_cast<int>(width), static_cast<int>(height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (job->image.isNull()) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Result::failure(QStringLiteral("Not enough memory for the PNG picture"));
  }
  // Interlaced pictures are assembled in place, pass after pass.
  for (int pass = 0; pass < passes; ++pass) {
    for (png_uint_32 y = 0; y < height; ++y) {
      if (shouldStop(request.interrupt)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return Result::interrupted();
      }
      png_read_row(png, job->image.scanLine(static_cast<int>(y)), nullptr);
    }
  }
  // What follows the picture data (text, the end chunk) is of no interest and
  // may be missing in a cut file.
  png_destroy_read_struct(&png, &info, nullptr);
  return Result::success(std::move(job->image));
}

}  // namespace lvx::image::png
