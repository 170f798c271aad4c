#include "platform/image/work_image.h"

#include "platform/image/jpeg.h"
#include "platform/image/limits.h"
#include "platform/image/metafile.h"
#include "platform/image/pcx.h"
#include "platform/image/resample.h"
#include "platform/image/tga.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>

#include <algorithm>

namespace lvx::image {
namespace {

QString extensionOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  return dot > slash ? path.mid(dot) : QString();
}

Outcome<QByteArray> readFile(const QString& path, qint64 maxBytes = -1) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return Outcome<QByteArray>::failure(f.errorString());
  QByteArray bytes = maxBytes < 0 ? f.readAll() : f.read(maxBytes);
  return Outcome<QByteArray>::success(std::move(bytes));
}

std::span<const std::uint8_t> asSpan(const QByteArray& b) {
  return {reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::size_t>(b.size())};
}

QImage normalise(QImage img) {
  if (img.isNull()) return img;
  const QImage::Format want = img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
  if (img.format() != want) img = img.convertToFormat(want);
  return img;
}

Outcome<QImage> decodeWithQt(const QByteArray& bytes, const char* qtFormat) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, qtFormat);
  reader.setAutoTransform(false);
  const QSize size = reader.size();
  if (size.isValid() && !pixelCountOk(size.width(), size.height()))
    return Outcome<QImage>::failure(QStringLiteral("The picture is larger than %1.").arg(kMaxPixelsText));
  QImage img;
  if (!reader.read(&img)) return Outcome<QImage>::failure(reader.errorString());
  return Outcome<QImage>::success(normalise(std::move(img)));
}

const char* qtFormatFor(Format f) {
  switch (f) {
    case Format::Tiff: return "tiff";
    case Format::Gif: return "gif";
    case Format::Jpeg: return "jpeg";
    case Format::Bmp: return "bmp";
    case Format::Ico: return "ico";
    case Format::Cur: return "cur";
    case Format::Png: return "png";
    case Format::Pnm: return "ppm";
    default: return nullptr;
  }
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

void WorkImage::setImage(const QImage& image) { image_ = normalise(image); }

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
  const Format byExt = formatForExtension(extensionOf(path));
  auto head = readFile(path, 64 * 1024);
  if (!head) return params_;
  const Format found = sniff(asSpan(*head), byExt);
  if (found == Format::Unknown || found != byExt) return params_;
  Params p;
  p.format = found;
  if (found == Format::Jpeg) {
    bool more = false;
    auto h = jpeg::readHeader(asSpan(*head), &more);
    if (!h && more) {
      auto all = readFile(path);
      if (all) h = jpeg::readHeader(asSpan(*all));
    }
    if (!h) return params_;
    int denom = scaleDenominator(jpegScale_);
    if (jpegScale_ == JpegScale::Auto)
      denom = jpeg::autoDenominator(h->uprightWidth(), h->uprightHeight(), requestedWidth_, requestedHeight_);
    p.width = jpeg::scaledSize(h->uprightWidth(), denom);
    p.height = jpeg::scaledSize(h->uprightHeight(), denom);
  } else if (found == Format::Pcx) {
    auto h = pcx::readHeader(asSpan(*head));
    if (!h) return params_;
    p.width = h->width;
    p.height = h->height;
  } else if (found == Format::Tga) {
    auto h = tga::readHeader(asSpan(*head));
    if (!h) return params_;
    p.width = h->width;
    p.height = h->height;
  } else if (found == Format::Wmf || found == Format::Emf) {
    auto h = metafile::readHeader(asSpan(*head), found);
    if (!h) return params_;
    p.width = h->width;
    p.height = h->height;
  } else {
    QFile f(path);
    QImageReader reader(path, qtFormatFor(found));
    const QSize s = reader.size();
    if (!s.isValid()) return params_;
    p.width = s.width();
    p.height = s.height();
  }
  params_ = p;
  return params_;
}

Status WorkImage::loadFromFile(const QString& path) {
  const Format f = formatForExtension(extensionOf(path));
  if (f == Format::Unknown) return Status::failure(QStringLiteral("No decoder for this file name's extension."));
  return loadFromFile(path, f);
}

Status WorkImage::loadFromFile(const QString& path, Format format) {
  Outcome<QImage> decoded;
  if (format == Format::Wmf || format == Format::Emf) {
    decoded = metafile::render(path, format);
  } else {
    auto bytes = readFile(path);
    if (!bytes) return Status::failure(bytes.error);
    switch (format) {
      case Format::Jpeg: {
        int denom = scaleDenominator(jpegScale_);
        if (jpegScale_ == JpegScale::Auto) {
          auto h = jpeg::readHeader(asSpan(*bytes));
          denom = h ? jpeg::autoDenominator(h->uprightWidth(), h->uprightHeight(), requestedWidth_,
                                            requestedHeight_)
                    : 1;
        }
        decoded = jpeg::decode(asSpan(*bytes), denom);
        break;
      }
      case Format::Pcx: decoded = pcx::decode(asSpan(*bytes)); break;
      case Format::Tga: decoded = tga::decode(asSpan(*bytes)); break;
      default: {
        const char* q = qtFormatFor(format);
        if (!q) return Status::failure(QStringLiteral("No decoder for this format."));
        decoded = decodeWithQt(*bytes, q);
      }
    }
  }
  if (!decoded) return Status::failure(decoded.error);
  image_ = std::move(*decoded);
  lastDecodeSize_ = image_.size();
  params_.format = format;
  params_.width = image_.width();
  params_.height = image_.height();
  return Status::success();
}

Status WorkImage::resample(int width, int height) {
  if (image_.isNull()) return Status::failure(QStringLiteral("There is no picture to resample."));
  if (width == -1 && height == -1) return Status::failure(QStringLiteral("No size given."));
  if (height == -1) height = static_cast<int>(static_cast<qint64>(width) * image_.height() / image_.width());
  if (width == -1) width = static_cast<int>(static_cast<qint64>(height) * image_.width() / image_.height());
  width = std::max(width, 1);
  height = std::max(height, 1);
  if (!pixelCountOk(width, height))
    return Status::failure(QStringLiteral("The new size is larger than %1.").arg(kMaxPixelsText));
  QImage out = resampleLanczos3(image_, width, height);
  if (out.isNull()) return Status::failure(QStringLiteral("Resampling failed."));
  image_ = std::move(out);
  params_.width = image_.width();
  params_.height = image_.height();
  return Status::success();
}

Status WorkImage::saveToFile(const QString& path) {
  const Format f = writeFormatForExtension(extensionOf(path));
  if (f == Format::Unknown) return Status::failure(QStringLiteral("No writer for this file name's extension."));
  return saveToFile(path, f);
}

Status WorkImage::saveToFile(const QString& path, Format format) {
  if (image_.isNull()) return Status::failure(QStringLiteral("There is no picture to save."));
  Outcome<QByteArray> encoded;
  switch (format) {
    case Format::Jpeg: encoded = jpeg::encode(image_, jpegQuality_); break;
    case Format::Pcx: encoded = pcx::encode(image_); break;
    case Format::Tga: encoded = tga::encode(image_); break;
    default: {
      const char* q = qtFormatFor(format);
      if (!q) return Status::failure(QStringLiteral("No writer for this format."));
      QByteArray out;
      QBuffer buffer(&out);
      buffer.open(QIODevice::WriteOnly);
      QImageWriter writer(&buffer, q);
      if (format == Format::Tiff) writer.setCompression(1);  // LZW
      if (!writer.write(image_)) return Status::failure(writer.errorString());
      encoded = Outcome<QByteArray>::success(out);
    }
  }
  if (!encoded) return Status::failure(encoded.error);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return Status::failure(file.errorString());
  file.write(*encoded);
  if (!file.commit()) return Status::failure(file.errorString());
  return Status::success();
}

}  // namespace lvx::image
