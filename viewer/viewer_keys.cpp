#include "viewer/viewer_keys.h"

namespace lvx::viewer {

ViewerKey viewerKey(int key, Qt::KeyboardModifiers modifiers) {
  // Escape closes the viewer whatever else is held down.
  if (key == Qt::Key_Escape) return ViewerKey::Escape;
  // Shift is part of typing "+" on many layouts; Ctrl and Alt belong to the
  // menus' shortcuts (Ctrl+Shift+R is Rotate Right, not a zoom).
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return ViewerKey::None;
  const bool shifted = modifiers & Qt::ShiftModifier;
  switch (key) {
    case Qt::Key_PageDown: return shifted ? ViewerKey::None : ViewerKey::Next;
    case Qt::Key_Space: return shifted ? ViewerKey::None : ViewerKey::Next;
    case Qt::Key_PageUp: return shifted ? ViewerKey::None : ViewerKey::Previous;
    case Qt::Key_Backspace: return shifted ? ViewerKey::None : ViewerKey::Previous;
    case Qt::Key_Home: return shifted ? ViewerKey::None : ViewerKey::First;
    case Qt::Key_End: return shifted ? ViewerKey::None : ViewerKey::Last;
    case Qt::Key_Plus:
    case Qt::Key_Equal: return ViewerKey::ZoomIn;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return ViewerKey::ZoomOut;
    case Qt::Key_1: return shifted ? ViewerKey::None : ViewerKey::ActualSize;
    case Qt::Key_F: return shifted ? ViewerKey::None : ViewerKey::Fit;
    case Qt::Key_Slash: return ViewerKey::Fit;
    case Qt::Key_F11: return shifted ? ViewerKey::None : ViewerKey::FullScreen;
    default: return ViewerKey::None;
  }
}

}  // namespace lvx::viewer
