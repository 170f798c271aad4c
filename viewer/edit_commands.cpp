/*
 * Runs the viewer's Edit and Image commands on a shared document and talks to the window only
 * through pictureChanged and ResizeForm. A change saves the single undo state first, replaces or
 * paints the picture, then tells the window. Every command here except Cut and Copy then re-fits
 * the window. The selection comes from the window and is clipped to the picture, so a selection
 * partly outside the picture only uses the overlap.
 */
#include "viewer/edit_commands.h"

#include "platform/image/qt_codecs.h"

#include <QPainter>

namespace lvx::viewer {

EditCommands::EditCommands(ViewerDocument& doc, IViewerWindow& window, IClipboard& clipboard)
    : doc_(doc), window_(window), clipboard_(clipboard) {}

QRect EditCommands::selected() const { return window_.selection().intersected(doc_.picture.rect()); }

void EditCommands::undo() {
  if (doc_.hasUndo()) {
    doc_.restoreUndo();  // shared until either changes: the state stays for the next Undo
    window_.pictureChanged();
  }
  window_.ResizeForm();
}

void EditCommands::cut() {
  doc_.saveUndo();
  const QRect area = selected();
  // The undo state was already saved, so even an empty selection replaces the previous undo
  // picture.
  if (area.isEmpty()) return;
  clipboard_.setImage(doc_.picture.copy(area));
  QPainter painter(&doc_.picture);
  // Source mode writes the fill colour as it is, alpha included, instead of blending it over the
  // old pixels.
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(area, kCutFill);
  painter.end();
  doc_.modified = true;
  window_.pictureChanged();
}

void EditCommands::copy() {
  if (!doc_.picture.isNull()) clipboard_.setImage(doc_.picture);
}

void EditCommands::paste() {
  const QImage pasted = image::qtcodec::normalise(clipboard_.image());
  if (!pasted.isNull()) {
    doc_.saveUndo();
    doc_.change(pasted);
    window_.pictureChanged();
  }
  window_.ResizeForm();
}

void EditCommands::crop() {
  doc_.saveUndo();
  const QRect area = selected();
  if (!area.isEmpty()) {
    doc_.change(doc_.picture.copy(area));
    window_.pictureChanged();
  }
  window_.ResizeForm();
}

void EditCommands::turn(image::Turn turn) {
  if (doc_.picture.isNull()) return;
  doc_.saveUndo();
  doc_.change(image::turned(doc_.picture, turn));
  window_.pictureChanged();
  window_.ResizeForm();
}

}  // namespace lvx::viewer
