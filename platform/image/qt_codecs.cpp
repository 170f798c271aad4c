#include "platform/image/qt_codecs.h"

#include "platform/image/limits.h"
#include "platform/image/tiff.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

#include <memory>
#include <mutex>

namespace lvx::image::qtcodec {
namespace {

const char* qtName(Format f) {
  switch (f) {
    case Format::Png: return "png";
    case Format::Gif: return "gif";
    case Format::Bmp: return "bmp";
    case Format::Ico: return "ico";
    case Format::Cur: return "cur";
    case Format::Tiff: return "tiff";
    case Format::Pnm: return "ppm";
    case Format::Webp: return "webp";
    default: return nullptr;
  }
}

// Qt refuses allocations above its own limit (128 MB by default, about 33
// megapixels), which would cut panoramas short of our cap. The limit is set
// so that the cap we check first is the one that decides for pictures Qt
// decodes at 4 bytes per pixel; a reader that would use more per pixel (16
// bits per sample) is refused by Qt instead of taking twice the memory.
void setQtAllocationLimit() {
  static std::once_flag once;
  std::call_once(once, [] { QImageReader::setAllocationLimit(kQtAllocationLimitMiB); });
}

constexpr int kTiffLzw = 5;

// A picture file's device for Qt's readers that fails its reads once the
// decode's interrupt says stop.
class InterruptibleDevice final : public QIODevice {
 public:
  InterruptibleDevice(QIODevice& file, Interrupt* interrupt) : file_(file), interrupt_(interrupt) {}
  bool isSequential() const override { return file_.isSequential(); }
  qint64 size() const override { return file_.size(); }
  bool seek(qint64 pos) override { return QIODevice::seek(pos) && file_.seek(pos); }

 protected:
  qint64 readData(char* data, qint64 maxSize) override {
    if (shouldStop(interrupt_)) return -1;
    return file_.read(data, maxSize);
  }
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  QIODevice& file_;
  Interrupt* interrupt_;
};

}  // namespace

QImage normalise(QImage image) {
  if (image.isNull()) return image;
  // NOTE: convertTo() converts in place where the depth allows (and the
  // picture is not shared); convertToFormat() would hold two copies at once.
  if (!image.hasAlphaChannel()) {
    if (image.format() != QImage::Format_RGB32) image.convertTo(QImage::Format_RGB32);
    return image;
  }
  if (image.format() != QImage::Format_ARGB32) image.convertTo(QImage::Format_ARGB32);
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

Outcome<QImage> decode(ByteSource& source, Format format, const HeaderInfo& header, const DecodeRequest& request) {
  using Result = Outcome<QImage>;
  const char* name = qtName(format);
  if (!name) return Result::failure(QStringLiteral("No decoder for %1").arg(formatName(format)));
  if (!pixelCountOk(header.width, header.height, request.maxPixels))
    return Result::refused(refusedSizeText(format, header.width, header.height, request.maxPixels));
  setQtAllocationLimit();

  const std::unique_ptr<QIODevice> file = source.device();
  if (!file) return Result::failure(QStringLiteral("The %1 file cannot be read").arg(formatName(format)));
  // Qt's readers read the file as they decode: a read refused by the
  // interrupt ends the decode.
  InterruptibleDevice device(*file, request.interrupt);
  device.open(QIODevice::ReadOnly);
  QImageReader reader(&device, name);
  reader.setAutoTransform(false);
  QImage image;
  const bool read = reader.read(&image) && !image.isNull();
  if (request.interrupt && request.interrupt->stopRequested()) return Result::interrupted();
  if (!read)
    return Result::failure(QStringLiteral("The %1 picture cannot be decoded: %2").arg(formatName(format), reader.errorString()));
  // NOTE: a decoder may produce another size than its header announced (an
  // icon's directory entry, a GIF frame); the cap holds for what it made too.
  if (!pixelCountOk(image.width(), image.height(), request.maxPixels))
    return Result::refused(refusedSizeText(format, image.width(), image.height(), request.maxPixels));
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
  buffer.close();
  // NOTE: Qt's TIFF plugin ignores a compression it cannot do instead of
  // failing; our TIFF files are LZW or not written at all.
  if (format == Format::Tiff &&
      tiff::compressionOf({reinterpret_cast<const std::uint8_t*>(out.constData()), static_cast<std::size_t>(out.size())}) != kTiffLzw)
    return Result::failure(QStringLiteral("The TIFF writer did not compress with LZW"));
  return Result::success(std::move(out));
}

}  // namespace lvx::image::qtcodec
