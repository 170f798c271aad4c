/*
 * WorkImage holds one picture as a normalised QImage, together with a memory budget taken from the
 * sizes it was decoded at, and loads, resamples and encodes it. Loading picks a codec from the
 * file name's extension, reads the header, and derives a reduced-decode denominator from the JPEG
 * scale and the requested size. It then either takes a finished decode from the WorkAhead or
 * decodes the file itself and notes the result there. Resampling and encoding also ask the
 * WorkAhead first and note their own results afterwards. params_ tracks the picture's format, size
 * and bits per pixel through each of these steps.
 */
#include "platform/image/work_image.h"

#include "platform/image/atomic_file.h"
#include "platform/image/byte_source.h"
#include "platform/image/codec.h"
#include "platform/image/jpeg.h"
#include "platform/image/qt_codecs.h"
#include "platform/image/resample.h"
#include "platform/image/work_ahead.h"

#include <algorithm>

namespace lvx::image {
namespace {

// Gives the extension with its dot, but only when the last dot comes after the last slash:
// "a/b.png" gives ".png", while "dir.x/file" gives an empty string. With neither character
// present, both indexes are -1 and the result is empty too.
QString extensionOf(const QString& path) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  return dot > slash ? path.mid(dot) : QString();
}

}  // namespace

// Full, and any other value such as Auto, give 1 here; denominatorFor handles Auto before it gets
// this far.
int scaleDenominator(JpegScale scale) {
  switch (scale) {
    case JpegScale::Half: return 2;
    case JpegScale::Quarter: return 4;
    case JpegScale::Eighth: return 8;
    default: return 1;
  }
}

WorkImage::WorkImage() = default;

// The budget comes from the normalised picture's own size, and later resamples are measured
// against it.
void WorkImage::setImage(const QImage& image) {
  image_ = qtcodec::normalise(image);
  budget_ = decodeBudget(image_.width(), image_.height());
}

void WorkImage::clear() {
  image_ = QImage();
  budget_ = 0;
}

void WorkImage::setRequestedSize(int width, int height) {
  requestedWidth_ = width;
  requestedHeight_ = height;
}

// Out-of-range qualities are pulled into 0..100: 120 is stored as 100.
void WorkImage::setJpegQuality(int quality) { jpegQuality_ = std::clamp(quality, 0, 100); }

void WorkImage::setDefaultParams() {
  jpegScale_ = JpegScale::Full;
  jpegQuality_ = 75;
  requestedWidth_ = requestedHeight_ = 0;
}

// A codec that cannot decode reduced always gets 1. An explicit scale wins over the requested
// size, and only Auto weighs the header size against the requested size.
int WorkImage::denominatorFor(const Codec& codec, const HeaderInfo& header) const {
  if (!codec.decodesReduced) return 1;
  if (jpegScale_ != JpegScale::Auto) return scaleDenominator(jpegScale_);
  return jpeg::autoDenominator(header.width, header.height, requestedWidth_, requestedHeight_);
}

// Reports what a load would produce without decoding. Any failure leaves params_ as default
// Params: an unknown extension, a file that will not open, contents that sniff as another format,
// or an unreadable header.
Params WorkImage::paramsFromFile(const QString& path) {
  params_ = Params{};
  const Format byExtension = formatForExtension(extensionOf(path));
  if (byExtension == Format::Unknown) return params_;
  auto file = PictureFile::open(path);
  if (!file) return params_;
  // The extension's format is passed to sniff as the expected one, so a file whose bytes belong to
  // another format gets default params instead of a misread header.
  if (sniff(file->read(0, kHeadBytes), byExtension) != byExtension) return params_;
  const Codec& codec = *codecFor(byExtension);
  const auto header = codec.header(*file);
  if (!header) return params_;
  const int denominator = denominatorFor(codec, *header);
  params_ = Params{byExtension, jpeg::scaledSize(header->width, denominator),
                   jpeg::scaledSize(header->height, denominator), header->bitsPerPixel};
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
  const Codec* codec = codecFor(format);
  if (!codec || !codec->decode)
    return Status::failure(QStringLiteral("No decoder for the %1 format").arg(formatName(format)));
  auto file = PictureFile::open(path);
  if (!file) return Status::failure(file.error);
  const auto header = codec->header(*file);
  if (!header) return Status::failureOf(header);
  DecodeRequest request;
  request.denominator = denominatorFor(*codec, *header);
  // Only pictures of at least kInterruptFromPixels pixels are made stoppable. A stop that is
  // already pending returns before any waiting or decoding.
  const bool large = std::int64_t(header->width) * header->height >= kInterruptFromPixels;
  if (large) {
    request.interrupt = interrupt_;
    if (shouldStop(interrupt_)) return Status::failureOf(Outcome<QImage>::interrupted());
  }
  if (ahead_) {
    QImage image;
    Params params;
    // A large picture's wait asks the interrupt, as its own decode would.
    if (ahead_->takeDecoded(path, format, request.denominator, request.interrupt, &image, &params)) {
      image_ = std::move(image);
      // The budget is the larger of the full header size and the decoded size. An 8000 x 6000
      // picture taken at 1/8 (1000 x 750) therefore keeps the budget of 8000 x 6000.
      budget_ = std::max(decodeBudget(header->width, header->height), decodeBudget(image_.width(), image_.height()));
      lastDecodeSize_ = image_.size();
      params_ = params;
      return Status::success();
    }
    // takeDecoded may have given up because of a stop. Decoding afresh would ignore that stop, so
    // the result is reported as interrupted.
    if (request.interrupt && request.interrupt->stopRequested())
      return Status::failureOf(Outcome<QImage>::interrupted());
  }
  auto decoded = codec->decode(*file, request);
  if (!decoded) return Status::failureOf(decoded);
  // The picture is normalised before it is noted, so the WorkAhead receives exactly the pixels
  // this work image holds.
  image_ = qtcodec::normalise(std::move(*decoded));
  budget_ = std::max(decodeBudget(header->width, header->height), decodeBudget(image_.width(), image_.height()));
  lastDecodeSize_ = image_.size();
  params_ = Params{format, image_.width(), image_.height(), header->bitsPerPixel};
  if (ahead_) ahead_->noteDecoded(path, format, request.denominator, image_, params_);
  return Status::success();
}

// The held pixels at 4 bytes each, plus what the resample needs, must fit in the budget. The
// budget has a floor of decodeBudget(1, 1), so a picture whose budget is 0 can still be resampled
// a little.
bool WorkImage::resampleFits(QSize size) const {
  if (image_.isNull()) return false;
  // A picture with alpha is premultiplied first: in place, unless it is shared.
  const bool copies = image_.hasAlphaChannel() && image_.format() != QImage::Format_ARGB32_Premultiplied &&
                      !image_.isDetached();
  const std::int64_t held = std::int64_t(image_.width()) * image_.height() * 4;
  return held + resampleBytes(image_.size(), size, copies) <= std::max(budget_, decodeBudget(1, 1));
}

Status WorkImage::resample(int width, int height) {
  if (image_.isNull()) return Status::failure(QStringLiteral("There is no picture to resample"));
  if (width == -1 && height == -1) return Status::failure(QStringLiteral("No size given for resampling"));
  if ((width != -1 && width < 1) || (height != -1 && height < 1))
    return Status::failure(QStringLiteral("The new size must be at least 1 x 1"));
  // A side given as -1 keeps the aspect ratio, with a floor of 1: width 400 on a 1600 x 1200
  // picture gives height 400 * 1200 / 1600 = 300.
  if (height == -1) height = static_cast<int>(std::max<qint64>(qint64(width) * image_.height() / image_.width(), 1));
  if (width == -1) width = static_cast<int>(std::max<qint64>(qint64(height) * image_.width() / image_.height(), 1));
  if (!pixelCountOk(width, height))
    return Status::failure(QStringLiteral("The new size is larger than %1").arg(QLatin1String(kMaxPixelsText)),
                           Failure::Refused);
  if (!resampleFits(QSize(width, height)))
    return Status::failure(QStringLiteral("Resampling to %1 x %2 needs more memory than one picture may take")
                               .arg(width)
                               .arg(height),
                           Failure::Refused);
  QImage made;
  // The WorkAhead receives the current picture itself and the target size, so it can match the
  // very same pixels.
  if (ahead_ && ahead_->takeResampled(image_, QSize(width, height), &made)) {
    image_ = std::move(made);
    params_.width = image_.width();
    params_.height = image_.height();
    return Status::success();
  }
  // NOTE: the interrupt may serve messages, and a command run inside it may
  // use this work image: the picture being resampled is held apart meanwhile.
  Interrupt* const interrupt =
      std::int64_t(image_.width()) * image_.height() >= kInterruptFromPixels ? interrupt_ : nullptr;
  // The key is read before the move, because noteResampled describes the source pixels and not the
  // result.
  const qint64 from = image_.cacheKey();
  QImage source = std::move(image_);
  image_ = QImage();
  QImage out = resampleLanczos3Consuming(source, width, height, interrupt);
  if (out.isNull()) {
    // Stopped, the picture may be partly premultiplied: it is dropped (its
    // owner has stopped using it).
    if (interrupt && interrupt->stopRequested()) {
      // If a command run inside the interrupt set a new picture, that picture keeps its budget;
      // otherwise the budget is cleared along with the dropped picture.
      if (image_.isNull()) budget_ = 0;
      return Status::failureOf(Outcome<QImage>::interrupted());
    }
    // On a failure without a stop, the source comes back, unless a command has meanwhile given
    // this work image another picture.
    if (image_.isNull()) image_ = qtcodec::normalise(std::move(source));
    return Status::failure(QStringLiteral("Resampling failed"));
  }
  source = QImage();
  image_ = qtcodec::normalise(std::move(out));
  if (ahead_) ahead_->noteResampled(from, image_);
  params_.width = image_.width();
  params_.height = image_.height();
  return Status::success();
}

Status WorkImage::resampleForDisplay(int width, int height) {
  // Large pictures take the Lanczos path, which checks memory, asks the interrupt and uses the
  // WorkAhead. Smaller ones are scaled by Qt without those steps, and both sides must be given
  // here.
  if (std::int64_t(image_.width()) * image_.height() >= kInterruptFromPixels) return resample(width, height);
  if (image_.isNull()) return Status::failure(QStringLiteral("There is no picture to resample"));
  if (width < 1 || height < 1) return Status::failure(QStringLiteral("The new size must be at least 1 x 1"));
  if (!pixelCountOk(width, height))
    return Status::failure(QStringLiteral("The new size is larger than %1").arg(QLatin1String(kMaxPixelsText)),
                           Failure::Refused);
  QImage out = image_.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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

// takeEncoded matches on the current picture, format, quality and extension. A fresh encode is
// noted under the picture's cacheKey with the same settings.
Outcome<QByteArray> WorkImage::encoded(Format format, const QString& extension) {
  using Result = Outcome<QByteArray>;
  if (image_.isNull()) return Result::failure(QStringLiteral("There is no picture to save"));
  const Codec* codec = codecFor(format);
  if (!codec || !codec->encode)
    return Result::failure(QStringLiteral("No writer for the %1 format").arg(formatName(format)));
  QByteArray bytes;
  if (ahead_ && ahead_->takeEncoded(image_, format, jpegQuality_, extension, &bytes)) return Result::success(bytes);
  EncodeRequest request;
  request.jpegQuality = jpegQuality_;
  request.extension = extension;
  auto encoded = codec->encode(image_, request);
  if (!encoded) return Result::failure(encoded.error);
  if (ahead_) ahead_->noteEncoded(image_.cacheKey(), format, jpegQuality_, extension, *encoded);
  return Result::success(std::move(*encoded));
}

Status WorkImage::saveToFile(const QString& path, Format format) {
  const auto bytes = encoded(format, extensionOf(path));
  if (!bytes) return Status::failure(bytes.error);
  // The encoded bytes replace the file through replaceFile, with durableWrites_ passed along.
  return replaceFile(path, *bytes, durableWrites_);
}

}  // namespace lvx::image
