/*
 * Opens a picture into a ViewerDocument in one of two ways. openPicture decodes straight into the
 * document. decodePicture decodes on its own reader, records the file's size and modified time,
 * and builds reduced levels; fillDocument later moves that result into the document. Every path
 * decodes at full JPEG scale and clears the reader afterwards.
 */
#include "viewer/viewer_opening.h"

#include <QFileInfo>

namespace lvx::viewer {
namespace {

void noteFile(DecodedPicture& d) {
  const QFileInfo info(d.path);
  // A missing file records -1, but stillCurrent checks existence first anyway.
  d.fileSize = info.exists() ? info.size() : -1;
  d.modified = info.lastModified();
}

}  // namespace

image::Status openPicture(ViewerDocument& doc, image::WorkImage& reader, const QString& path) {
  // The old picture goes before the decode so two pictures are never held at once.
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
    // On failure ViewFileName keeps its previous value and the picture stays the empty one set
    // above.
    doc.reader = image::Params{};
  }
  doc.ViewSizeText = sizeText(doc.picture.size());
  // The document holds the pixels from here on; the reader keeps no copy.
  reader.clear();
  return status;
}

bool DecodedPicture::stillCurrent() const {
  const QFileInfo info(path);
  // All three must match; a file rewritten with the same size still fails on its modified time.
  return info.exists() && info.size() == fileSize && info.lastModified() == modified;
}

DecodedPicture decodePicture(const QString& path, image::WorkImage& reader) {
  DecodedPicture d;
  d.path = path;
  // The file is noted before decoding, so a change made during the decode also makes stillCurrent
  // false.
  noteFile(d);
  reader.setJpegScale(image::JpegScale::Full);
  d.status = reader.loadFromFile(path);
  if (d.status) {
    d.picture = reader.image();
    d.reader = reader.params();
    if (d.reader.format == image::Format::Jpeg) d.metadata = readJpegMetadata(path);
    d.levels = ReducedLevels::of(d.picture);
  }
  reader.clear();
  return d;
}

void fillDocument(ViewerDocument& doc, DecodedPicture&& decoded) {
  doc.startWith(std::move(decoded.picture));
  doc.metadata = std::move(decoded.metadata);
  // On failure the moved picture is empty and the reader parameters are reset, matching
  // openPicture.
  doc.reader = decoded.status ? decoded.reader : image::Params{};
  if (decoded.status) doc.ViewFileName = decoded.path;
  doc.ViewSizeText = sizeText(doc.picture.size());
}

}  // namespace lvx::viewer
