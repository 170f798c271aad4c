#pragma once
// What the viewer holds between opens: the picture, the one-level undo state,
// the path it was opened with and the metadata of that file.

#include "platform/image/work_image.h"
#include "viewer/jpeg_metadata.h"

#include <QImage>
#include <QString>

namespace lvx::viewer {

struct ViewerDocument {
  // The picture shown in the image area (RGB32, or ARGB32 with alpha); null
  // when the last open could not decode its file.
  QImage picture;
  // One stored picture. Saving replaces it; Undo copies it back and keeps it.
  // It survives opens: it belongs to the viewer, not to one file.
  QImage undo;
  // The full path of the last open. Only opening sets it.
  QString ViewFileName;
  // "<width> x <height>" of the current picture, for status panel 2.
  QString ViewSizeText;
  // What the reader reported for the file of the last open.
  image::Params reader;
  // The opened file's EXIF and ICC data, carried into the JPEG files saved.
  JpegMetadata metadata;

  void saveUndo() { undo = picture; }
  // The undo state holds no picture until the first save (nothing above 1 x 1).
  bool hasUndo() const { return undo.width() > 1 || undo.height() > 1; }
  QSize size() const { return picture.size(); }
};

// "640 x 480".
QString sizeText(QSize size);

}  // namespace lvx::viewer
