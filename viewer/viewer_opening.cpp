#include "viewer/viewer_opening.h"

namespace lvx::viewer {

image::Status openPicture(ViewerDocument& doc, image::WorkImage& reader, const QString& path) {
  doc.startWith(QImage());
  doc.metadata = {};
  reader.setJpegScale(image::JpegScale::Full);
  const image::Status status = reader.loadFromFile(path);
  if (status) {
    doc.ViewFileName = path;
    doc.startWith(reader.image());
    doc.reader = reader.params();
    if (doc.reader.format == image::Format::Jpeg) doc.metadata = readJpegMetadata(path);
  } else {
    doc.reader = image::Params{};
  }
  doc.ViewSizeText = sizeText(doc.picture.size());
  // The document holds the pixels from here on; the reader keeps no copy.
  reader.clear();
  return status;
}

}  // namespace lvx::viewer
