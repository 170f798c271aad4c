#pragma once
// The viewer's sequence over the main window's shown folder: its cells in
// the grid's order (whatever the sort), the frame following the viewer.

#include "catalog/shown_folder.h"
#include "viewer/picture_sequence.h"

#include <functional>

namespace lvx::viewer {

class ShownFolderSequence : public IPictureSequence {
 public:
  // `preview` shows the framed picture in the main window's preview.
  ShownFolderSequence(ShownFolder& shown, std::function<void()> preview)
      : shown_(shown), preview_(std::move(preview)) {}

  int count() const override { return shown_.alive() ? shown_.count() : 0; }
  QString pathAt(int index) const override { return shown_.pathAt(index); }
  int indexOf(const QString& path) const override { return shown_.alive() ? shown_.indexOf(path) : -1; }
  void frame(const QString& path) override {
    if (shown_.alive()) shown_.select(path);
  }
  void settle() override {
    if (shown_.alive() && preview_) preview_();
  }

 private:
  ShownFolder& shown_;
  std::function<void()> preview_;
};

}  // namespace lvx::viewer
