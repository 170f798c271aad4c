#include "viewer/viewer_opening.h"

namespace lvx::viewer {

image::Status openPicture(ViewerDocument& doc, image::WorkImage& reader, const QString& path) {
  doc.ViewFileName = path;
  doc.picture = QImage();
  doc.metadata = {};
  reader.setJpegScale(image::JpegScale::Full);
  const image::Status status = reader.loadFromFile(path);
  if (status) {
    doc.picture = reader.image();
    doc.reader = reader.params();
    if (doc.reader.format == image::Format::Jpeg) doc.metadata = readJpegMetadata(path);
  } else {
    doc.reader = image::Params{};
  }
  // The document holds the pixels from here on; the reader keeps no copy.
  reader.clear();
  doc.ViewSizeText = sizeText(doc.picture.size());
  return status;
}

}  // namespace lvx::viewer
