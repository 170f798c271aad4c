#pragma once
// "&Edit" of the viewer: one level of undo, and cut, copy, paste and crop
// through the system clipboard and the image area's selection; the turns of
// "&Image".

#include "platform/image/turn.h"
#include "platform/ports.h"
#include "viewer/viewer_document.h"
#include "viewer/viewer_ports.h"

#include <QColor>

namespace lvx::viewer {

// What Cut leaves where the selection was (the image area's background).
inline const QColor kCutFill{192, 192, 192};

class EditCommands {
 public:
  EditCommands(ViewerDocument& doc, IViewerWindow& window, IClipboard& clipboard);

  // Back to the undo state (nothing while it holds no picture), then re-fit.
  void undo();
  // Saves the undo state (also without a selection), puts the selected part
  // on the clipboard and fills it with silver. No re-fit.
  void cut();
  // The whole picture to the clipboard; the selection plays no part.
  void copy();
  // The clipboard's picture replaces the whole picture (undo state saved
  // first); without one nothing changes. Then re-fit.
  void paste();
  // Saves the undo state and cuts the picture down to the selection, then re-fit.
  void crop();
  // Image ▸ Rotate Left, Rotate Right, Flip: saves the undo state and turns
  // the whole picture, then re-fit.
  void turn(image::Turn turn);

 private:
  // The selection clipped to the picture.
  QRect selected() const;

  ViewerDocument& doc_;
  IViewerWindow& window_;
  IClipboard& clipboard_;
};

}  // namespace lvx::viewer
