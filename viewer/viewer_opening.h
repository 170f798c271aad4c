#pragma once
// Opening a picture in the viewer: the document filled from the file.

#include "platform/image/work_image.h"
#include "viewer/reduced_levels.h"
#include "viewer/viewer_document.h"

#include <QDateTime>
#include <QString>

namespace lvx::viewer {

// Fills the document from `path` as an open does: `ViewFileName`, the
// picture decoded at full size by the file's extension, what the reader
// reported, the metadata segments of a JPEG, the size text, a fresh undo
// state and nothing changed. The old picture and undo state go before the
// decode (one picture in memory at a time); a file that cannot be decoded
// leaves the document without a picture and says why.
image::Status openPicture(ViewerDocument& doc, image::WorkImage& reader, const QString& path);

// A picture decoded ahead for the viewer (on any thread): what an open puts
// into the document, the reduced levels it is drawn from, and the file as it
// was when it was read.
struct DecodedPicture {
  QString path;
  image::Status status;
  QImage picture;
  image::Params reader;
  JpegMetadata metadata;
  ReducedLevels levels;
  qint64 fileSize = -1;
  QDateTime modified;
  // Whether the file at `path` is still the one that was decoded.
  bool stillCurrent() const;
};

// Decodes `path` at full size with `reader` (one of its own: this may run on
// any thread) and makes its reduced levels.
DecodedPicture decodePicture(const QString& path, image::WorkImage& reader);

// Fills the document from a picture decoded ahead, as openPicture() would
// from its file.
void fillDocument(ViewerDocument& doc, DecodedPicture&& decoded);

}  // namespace lvx::viewer
