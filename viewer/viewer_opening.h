#pragma once
// Opening a picture in the viewer: the document filled from the file.

#include "platform/image/work_image.h"
#include "viewer/viewer_document.h"

#include <QString>

namespace lvx::viewer {

// Fills the document from `path` as an open does: `ViewFileName`, the
// picture decoded at full size by the file's extension, what the reader
// reported, the metadata segments of a JPEG, the size text, a fresh undo
// state and nothing changed. The old picture and undo state go before the
// decode (one picture in memory at a time); a file that cannot be decoded
// leaves the document without a picture and says why.
image::Status openPicture(ViewerDocument& doc, image::WorkImage& reader, const QString& path);

}  // namespace lvx::viewer
