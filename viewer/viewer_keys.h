#pragma once
// The viewer's keys beyond its menu shortcuts, as its window sees them first
// (key preview): Escape, the steps through the folder, the zoom keys and full
// screen. Keys with Ctrl or Alt are left to the menus.

#include <Qt>

namespace lvx::viewer {

enum class ViewerKey {
  None,
  Escape,      // leaves full screen, else closes the viewer
  Next,        // Page Down, Space
  Previous,    // Page Up, Backspace
  First,       // Home
  Last,        // End
  ZoomIn,      // +, =
  ZoomOut,     // -
  ActualSize,  // 1: 100 %
  Fit,         // F, /
  FullScreen,  // F11
};

ViewerKey viewerKey(int key, Qt::KeyboardModifiers modifiers);

}  // namespace lvx::viewer
