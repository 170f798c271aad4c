#pragma once
// Opening a picture in the viewer: the document filled from the file.

#include "platform/image/work_image.h"
#include "viewer/viewer_document.h"

#include <QString>

namespace lvx::viewer {

// Fills the document from `path` as an open does: `ViewFileName`, the
// picture decoded at full size by the file's extension, what the reader
// reported, the EXIF and ICC data of a JPEG and the size text. The undo state
// is left alone. A file that cannot be decoded leaves an empty picture (and
// a 0 x 0 report) and says why.
image::Status openPicture(ViewerDocument& doc, image::WorkImage& reader, const QString& path);

}  // namespace lvx::viewer
