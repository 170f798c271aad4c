#include "viewer/picture_writer.h"

#include "platform/image/atomic_file.h"
#include "platform/image/jpeg.h"
#include "platform/image/work_image.h"

#include <array>

namespace lvx::viewer {

image::Format saveFormatForExtension(QStringView extension) {
  using image::Format;
  struct Entry {
    const char* extension;
    Format format;
  };
  static constexpr std::array kSave{
      Entry{".gif", Format::Gif}, Entry{".jpg", Format::Jpeg},  Entry{".jpeg", Format::Jpeg},
      Entry{".pcx", Format::Pcx}, Entry{".png", Format::Png},   Entry{".tif", Format::Tiff},
      Entry{".tiff", Format::Tiff}, Entry{".bmp", Format::Bmp}, Entry{".wmf", Format::Wmf},
      Entry{".emf", Format::Emf}, Entry{".tga", Format::Tga},
  };
  for (const Entry& e : kSave)
    if (extension.compare(QLatin1String(e.extension), Qt::CaseInsensitive) == 0) return e.format;
  return Format::Unknown;
}

image::Status writePicture(const QImage& picture, const QString& path, image::Format format, int jpegQuality,
                           const JpegMetadata& metadata) {
  if (picture.isNull()) return image::Status::failure(QStringLiteral("There is no picture to save"));
  if (format == image::Format::Jpeg) {
    const auto encoded = image::jpeg::encode(picture, jpegQuality);
    if (!encoded) return image::Status::failure(encoded.error);
    return image::replaceFile(path, withMetadata(*encoded, metadata, picture.size()), /*durable=*/true);
  }
  image::WorkImage writer;  // durable writes: these are the user's own pictures
  writer.setImage(picture);
  return writer.saveToFile(path, format);
}

}  // namespace lvx::viewer
