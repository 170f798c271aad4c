#pragma once
// What the viewer holds for the file it opened: the picture, the one-level
// undo state, the path it was opened with, the metadata of that file and
// whether the picture has changed since it was opened or saved.

#include "platform/image/work_image.h"
#include "viewer/jpeg_metadata.h"

#include <QImage>
#include <QString>

namespace lvx::viewer {

struct ViewerDocument {
  // The picture shown in the image area (RGB32, or ARGB32 with alpha).
  QImage picture;
  // One stored picture. Saving replaces it; Undo copies it back and keeps it.
  // Each open starts without one, so an undo never brings back a picture of
  // another file.
  QImage undo;
  // The full path of the last open. Only opening sets it.
  QString ViewFileName;
  // "<width> x <height>" of the current picture, for status panel 2.
  QString ViewSizeText;
  // What the reader reported for the file of the last open.
  image::Params reader;
  // The opened file's metadata segments, carried into the JPEG files saved.
  JpegMetadata metadata;
  // True while the picture differs from what the file at ViewFileName holds.
  bool modified = false;

  // A newly opened file: its picture, no undo state, nothing changed.
  void startWith(QImage opened) {
    picture = std::move(opened);
    undo = QImage();
    undoModified_ = false;
    modified = false;
  }
  void saveUndo() {
    undo = picture;
    undoModified_ = modified;
  }
  // Back to the undo state (which stays for the next Undo).
  void restoreUndo() {
    picture = undo;
    modified = undoModified_;
  }
  // The picture was edited: `edited` replaces it.
  void change(QImage edited) {
    picture = std::move(edited);
    modified = true;
  }
  // The picture was written to ViewFileName: the file holds it now, and the
  // undo state (another picture) no longer matches the file.
  void saved() {
    modified = false;
    undoModified_ = hasUndo();
  }
  // The undo state holds no picture until the first save (nothing above 1 x 1).
  bool hasUndo() const { return undo.width() > 1 || undo.height() > 1; }
  QSize size() const { return picture.size(); }

 private:
  bool undoModified_ = false;  // whether the undo state differs from the file
};

// "640 x 480".
QString sizeText(QSize size);

}  // namespace lvx::viewer
