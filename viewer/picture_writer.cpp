#include "viewer/picture_writer.h"

#include "platform/fs.h"
#include "platform/image/codec.h"
#include "platform/image/qt_codecs.h"

namespace lvx::viewer {

image::Status writePicture(const QImage& picture, const QString& path, image::Format format, int jpegQuality,
                           const JpegMetadata& metadata, image::TemporaryLog* log) {
  if (picture.isNull()) return image::Status::failure(QStringLiteral("There is no picture to save"));
  const image::Codec* codec = image::codecFor(format);
  if (!codec || !codec->encode)
    return image::Status::failure(QStringLiteral("No writer for the %1 format").arg(image::formatName(format)));
  image::EncodeRequest request;
  request.jpegQuality = jpegQuality;
  request.extension = splitPath(path).extension;
  // The picture in the work image's own pixel format, as its writers expect it.
  const auto encoded = codec->encode(image::qtcodec::normalise(picture), request);
  if (!encoded) return image::Status::failure(encoded.error);
  const QByteArray bytes = format == image::Format::Jpeg ? withMetadata(*encoded, metadata, picture) : *encoded;
  // Durable: these are the user's own pictures.
  return image::replaceFile(path, bytes, /*durable=*/true, log);
}

}  // namespace lvx::viewer
