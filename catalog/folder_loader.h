#pragma once
// Loading the folder selected in the tree into the grid: catalogued pictures
// show their thumbnail files, new ones get thumbnails and records built on the
// spot. Runs inside the selection handler and serves messages between
// pictures; a new selection or the close request stops it.

#include "catalog/browser_context.h"
#include "catalog/thumbnail_builder.h"

namespace lvx {

class FolderLoader {
 public:
  FolderLoader(BrowserContext& ctx, ThumbnailBuilder& builder);

  // The tree's selection is about to change.
  void selectionChanging();
  // The tree's selection has changed: load the selected folder.
  void selectionChanged();

  // "Make Thumbnails Smaller" / "Make Thumbnails Larger".
  void makeThumbnailsSmaller();
  void makeThumbnailsLarger();

 private:
  // The status and progress bars at the end of a load, however it ended.
  void finish();

  BrowserContext& ctx_;
  ThumbnailBuilder& builder_;
  int generation_ = 0;  // counts loads, so a load can tell a nested one ran
};

}  // namespace lvx
