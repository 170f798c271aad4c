#pragma once
// Opening a picture in the viewer: the path from the grid or the open
// dialog, and the document filled from the file.

#include "platform/image/work_image.h"
#include "viewer/viewer_document.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace lvx::viewer {

// The picture of the grid's selected cell: entry `selected` of the shown
// folder's list. Nothing when no cell is selected or the list is empty.
std::optional<QString> selectedPicture(const QStringList* folderFiles, int selected);

// Fills the document from `path` as an open does: `ViewFileName`, the
// picture decoded at full size by the file's extension, what the reader
// reported, the EXIF and ICC data of a JPEG and the size text. The undo state
// is left alone. A file that cannot be decoded leaves an empty picture (and
// a 0 x 0 report) and says why.
image::Status openPicture(ViewerDocument& doc, image::WorkImage& reader, const QString& path);

}  // namespace lvx::viewer
