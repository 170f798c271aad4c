#pragma once
// The pictures the viewer steps through with Page Down and Page Up: those of
// the folder the grid shows, in the grid's order. The main window's shown
// folder answers; tests answer with a list.

#include <QString>

namespace lvx::viewer {

class IPictureSequence {
 public:
  virtual ~IPictureSequence() = default;
  virtual int count() const = 0;
  // Empty outside 0 .. count() - 1.
  virtual QString pathAt(int index) const = 0;
  // The place of exactly this path, or -1.
  virtual int indexOf(const QString& path) const = 0;
  // The viewer shows `path` now: the grid frames its cell (and brings it into
  // view), so closing the viewer leaves the user on it.
  virtual void frame(const QString& path) = 0;
  // The viewer closed after showing another picture than the one it was
  // opened with: the main window previews the framed one.
  virtual void settle() = 0;
};

}  // namespace lvx::viewer
