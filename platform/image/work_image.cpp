#include "platform/image/work_image.h"

#include "platform/image/atomic_file.h"
#include "platform/image/gif_writer.h"
#include "platform/image/jpeg.h"
#include "platform/image/limits.h"
#include "platform/image/metafile.h"
#include "platform/image/pcx.h"
#include "platform/image/qt_codecs.h"
#include "platform/image/resample.h"
#include "platform/image/tga.h"

#include <QFile>

#include <algorithm>

namespace lvx::image {
namespace {

// The first read of a header query: enough for every header but a JPEG whose
// frame header follows large metadata, for which the read grows.
constexpr qint64 kHeadBytes = 64 * 1024;
constexpr int kHeadGrowth = 4;
// Files above this size are not decoded (no picture within the pixel cap
// needs more).
constexpr qint64 kMaxFileBytes = 2LL << 30;

QString extensionOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  return dot > slash ? path.mid(dot) : QString();
}

std::span<const std::uint8_t> asSpan(const QByteArray& b) {
  return {reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::size_t>(b.size())};
}

Outcome<QByteArray> readWholeFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    return Outcome<QByteArray>::failure(QStringLiteral("Cannot open %1: %2").arg(path, f.errorString()));
  if (f.size() > kMaxFileBytes) return Outcome<QByteArray>::failure(QStringLiteral("The file is too large"));
  QByteArray bytes = f.readAll();
  if (f.error() != QFileDevice::NoError)
    return Outcome<QByteArray>::failure(QStringLiteral("Cannot read %1: %2").arg(path, f.errorString()));
  return Outcome<QByteArray>::success(std::move(bytes));
}

// Bits per pixel of a JPEG: grey is 8; colour, CMYK and YCCK are shown as
// true colour.
int jpegBitsPerPixel(const jpeg::Header& h) { return h.components == 1 ? 8 : 24; }

// Bits per pixel from the header of a whole file's bytes (or a prefix large
// enough for it); 0 when the header does not say.
int bitsPerPixelOf(std::span<const std::uint8_t> bytes, Format format) {
  switch (format) {
    case Format::Jpeg: {
      const auto h = jpeg::readHeader(bytes);
      return h ? jpegBitsPerPixel(*h) : 0;
    }
    case Format::Pcx: {
      const auto h = pcx::readHeader(bytes);
      return h ? h->bitsPerPixel * h->planes : 0;
    }
    case Format::Tga: {
      const auto h = tga::readHeader(bytes);
      return h ? h->pixelDepth : 0;
    }
    case Format::Wmf:
    case Format::Emf: return 24;
    default: return qtcodec::headerBitsPerPixel(bytes, format);
  }
}

qtcodec::PnmKind pnmKindFor(const QString& path) {
  const QString ext = extensionOf(path);
  if (ext.compare(QLatin1String(".pgm"), Qt::CaseInsensitive) == 0) return qtcodec::PnmKind::Greymap;
  if (ext.compare(QLatin1String(".pbm"), Qt::CaseInsensitive) == 0) return qtcodec::PnmKind::Bitmap;
  return qtcodec::PnmKind::Pixmap;
}

}  // namespace

int scaleDenominator(JpegScale scale) {
  switch (scale) {
    case JpegScale::Half: return 2;
    case JpegScale::Quarter: return 4;
    case JpegScale::Eighth: return 8;
    default: return 1;
  }
}

WorkImage::WorkImage() = default;

void WorkImage::setImage(const QImage& image) { image_ = qtcodec::normalise(image); }

void WorkImage::clear() { image_ = QImage(); }

void WorkImage::setRequestedSize(int width, int height) {
  requestedWidth_ = width;
  requestedHeight_ = height;
}

void WorkImage::setJpegQuality(int quality) { jpegQuality_ = std::clamp(quality, 0, 100); }

void WorkImage::setDefaultParams() {
  jpegScale_ = JpegScale::Full;
  jpegQuality_ = 75;
  requestedWidth_ = requestedHeight_ = 0;
}

Params WorkImage::paramsFromFile(const QString& path) {
  params_ = Params{};
  const Format byExtension = formatForExtension(extensionOf(path));
  if (byExtension == Format::Unknown) return params_;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return params_;
  QByteArray head = file.read(kHeadBytes);
  const Format found = sniff(asSpan(head), byExtension);
  if (found != byExtension) return params_;

  Params p;
  p.format = found;
  switch (found) {
    case Format::Jpeg: {
      bool more = false;
      auto h = jpeg::readHeader(asSpan(head), &more);
      // The frame header lies beyond large metadata: read on, a growing step
      // at a time, until it is found or the file ends.
      while (!h && more && !file.atEnd()) {
        const QByteArray next = file.read(head.size() * (kHeadGrowth - 1));
        if (next.isEmpty()) break;
        head += next;
        h = jpeg::readHeader(asSpan(head), &more);
      }
      if (!h) return params_;
      const int denominator =
          jpegScale_ == JpegScale::Auto
              ? jpeg::autoDenominator(h->uprightWidth(), h->uprightHeight(), requestedWidth_, requestedHeight_)
              : scaleDenominator(jpegScale_);
      p.width = jpeg::scaledSize(h->uprightWidth(), denominator);
      p.height = jpeg::scaledSize(h->uprightHeight(), denominator);
      p.bitsPerPixel = jpegBitsPerPixel(*h);
      break;
    }
    case Format::Pcx: {
      const auto h = pcx::readHeader(asSpan(head));
      if (!h) return params_;
      p.width = h->width;
      p.height = h->height;
      p.bitsPerPixel = h->bitsPerPixel * h->planes;
      break;
    }
    case Format::Tga: {
      const auto h = tga::readHeader(asSpan(head));
      if (!h) return params_;
      p.width = h->width;
      p.height = h->height;
      p.bitsPerPixel = h->pixelDepth;
      break;
    }
    case Format::Wmf:
    case Format::Emf: {
      const auto h = metafile::readHeader(asSpan(head), found);
      if (!h) return params_;
      p.width = h->width;
      p.height = h->height;
      p.bitsPerPixel = 24;
      break;
    }
    case Format::Tiff: {
      // The first directory may lie anywhere in the file.
      file.close();
      const auto s = qtcodec::tiffSizeFromFile(path);
      if (!s) return params_;
      p.width = s->width();
      p.height = s->height();
      p.bitsPerPixel = qtcodec::tiffBitsPerPixelFromFile(path);
      break;
    }
    default: {
      const auto s = qtcodec::headerSize(asSpan(head), found);
      if (!s) return params_;
      p.width = s->width();
      p.height = s->height();
      p.bitsPerPixel = qtcodec::headerBitsPerPixel(asSpan(head), found);
      break;
    }
  }
  params_ = p;
  return params_;
}

Status WorkImage::loadFromFile(const QString& path) {
  const QString extension = extensionOf(path);
  const Format f = formatForExtension(extension);
  if (f == Format::Unknown) {
    return Status::failure(extension.isEmpty()
                               ? QStringLiteral("No decoder for a file name without an extension")
                               : QStringLiteral("No decoder for the extension %1").arg(extension));
  }
  return loadFromFile(path, f);
}

Status WorkImage::loadFromFile(const QString& path, Format format) {
  Outcome<QImage> decoded;
  int bitsPerPixel = 24;
  if (format == Format::Wmf || format == Format::Emf) {
    decoded = metafile::render(path, format);
  } else {
    const auto bytes = readWholeFile(path);
    if (!bytes) return Status::failure(bytes.error);
    bitsPerPixel = format == Format::Tiff ? qtcodec::tiffBitsPerPixelFromFile(path) : bitsPerPixelOf(asSpan(*bytes), format);
    switch (format) {
      case Format::Jpeg: {
        int denominator = scaleDenominator(jpegScale_);
        if (jpegScale_ == JpegScale::Auto) {
          const auto h = jpeg::readHeader(asSpan(*bytes));
          if (!h) return Status::failure(h.error);
          denominator =
              jpeg::autoDenominator(h->uprightWidth(), h->uprightHeight(), requestedWidth_, requestedHeight_);
        }
        decoded = jpeg::decode(asSpan(*bytes), denominator);
        break;
      }
      case Format::Pcx: decoded = pcx::decode(asSpan(*bytes)); break;
      case Format::Tga: decoded = tga::decode(asSpan(*bytes)); break;
      case Format::Png:
      case Format::Gif:
      case Format::Bmp:
      case Format::Ico:
      case Format::Cur:
      case Format::Tiff:
      case Format::Pnm: decoded = qtcodec::decode(*bytes, format); break;
      default: return Status::failure(QStringLiteral("No decoder for the %1 format").arg(formatName(format)));
    }
  }
  if (!decoded) return Status::failure(decoded.error);
  image_ = qtcodec::normalise(std::move(*decoded));
  lastDecodeSize_ = image_.size();
  params_.format = format;
  params_.width = image_.width();
  params_.height = image_.height();
  params_.bitsPerPixel = bitsPerPixel;
  return Status::success();
}

Status WorkImage::resample(int width, int height) {
  if (image_.isNull()) return Status::failure(QStringLiteral("There is no picture to resample"));
  if (width == -1 && height == -1) return Status::failure(QStringLiteral("No size given for resampling"));
  if ((width != -1 && width < 1) || (height != -1 && height < 1))
    return Status::failure(QStringLiteral("The new size must be at least 1 x 1"));
  if (height == -1) height = static_cast<int>(std::max<qint64>(qint64(width) * image_.height() / image_.width(), 1));
  if (width == -1) width = static_cast<int>(std::max<qint64>(qint64(height) * image_.width() / image_.height(), 1));
  if (!pixelCountOk(width, height))
    return Status::failure(QStringLiteral("The new size is larger than %1").arg(QLatin1String(kMaxPixelsText)));
  QImage out = resampleLanczos3(image_, width, height);
  if (out.isNull()) return Status::failure(QStringLiteral("Resampling failed"));
  image_ = qtcodec::normalise(std::move(out));
  params_.width = image_.width();
  params_.height = image_.height();
  return Status::success();
}

Status WorkImage::saveToFile(const QString& path) {
  const QString extension = extensionOf(path);
  const Format f = writeFormatForExtension(extension);
  if (f == Format::Unknown) {
    return Status::failure(extension.isEmpty()
                               ? QStringLiteral("No writer for a file name without an extension")
                               : QStringLiteral("No writer for the extension %1").arg(extension));
  }
  return saveToFile(path, f);
}

Status WorkImage::saveToFile(const QString& path, Format format) {
  if (image_.isNull()) return Status::failure(QStringLiteral("There is no picture to save"));
  Outcome<QByteArray> encoded;
  switch (format) {
    case Format::Jpeg: encoded = jpeg::encode(image_, jpegQuality_); break;
    case Format::Gif: encoded = gif::encode(image_); break;
    case Format::Pcx: encoded = pcx::encode(image_); break;
    case Format::Tga: encoded = tga::encode(image_); break;
    case Format::Png:
    case Format::Bmp:
    case Format::Tiff: encoded = qtcodec::encode(image_, format); break;
    // The variant follows the name: .pgm grey, .pbm black and white, else colour.
    case Format::Pnm: encoded = qtcodec::encode(image_, format, pnmKindFor(path)); break;
    default: return Status::failure(QStringLiteral("No writer for the %1 format").arg(formatName(format)));
  }
  if (!encoded) return Status::failure(encoded.error);
  return replaceFile(path, *encoded, durableWrites_);
}

}  // namespace lvx::image
