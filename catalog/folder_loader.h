#pragma once
// Loading the folder selected in the tree into the grid: catalogued pictures
// show their thumbnail files, new ones get thumbnails and records built on the
// spot. Runs inside the selection handler and serves messages between
// pictures; a new selection or the close request stops it. Commands run inside
// those calls may add, rename or delete pictures of the folder: after every
// call the load finds its place in the file list again.

#include "catalog/catalog_table.h"
#include "catalog/shown_folder.h"
#include "catalog/thumbnail_builder.h"
#include "platform/image/work_image.h"
#include "platform/ports.h"
#include "platform/settings/settings_store.h"
#include "state/main_state.h"

namespace lvx {

// The window parts a load touches besides the grid.
struct LoadPorts {
  IFolderTree& tree;
  IImageView& preview;
  IStatusBar& status;
  IProgressBar& progress;
  IMessagePump& pump;
  // Between pictures: on a catalogued folder a picture takes microseconds, so
  // messages are served there at most every few milliseconds.
  IMessagePump& loopPump;
  IPrompts& prompts;
};

class FolderLoader {
 public:
  FolderLoader(LoadState& state, const ScanState& scan, ShownFolder& shown, FileListBox& fileList,
               catalog::CatalogTable& table, image::WorkImage& work, settings::SettingsStore& settings, ThumbnailBuilder& builder,
               LoadPorts ports, const QString& programFolder);

  // The tree's selection is about to change.
  void selectionChanging();
  // The tree's selection has changed: load the selected folder. Made while a
  // load decodes a picture (inside the decode's message serving), the new
  // load waits until that load has dropped the picture and returned: two
  // large pictures are never held at once.
  void selectionChanged();

 private:
  // One load of the selected folder.
  void load();
  // The status and progress bars at the end of a load, however it ended.
  void finish();

  LoadState& state_;
  const ScanState& scan_;
  ShownFolder& shown_;
  FileListBox& fileList_;
  catalog::CatalogTable& table_;
  image::WorkImage& work_;
  settings::SettingsStore& settings_;
  ThumbnailBuilder& builder_;
  LoadPorts ports_;
  QString programFolder_;
  int generation_ = 0;  // counts loads, so a load can tell a nested one ran
  bool decoding_ = false;       // a load's decode serves messages
  bool loadWaiting_ = false;    // a selection made meanwhile waits for it to end
};

// True when the picture on disk is not the one the record describes: its size
// or its last-write time changed. A shift of exactly one hour is the same
// instant seen across a daylight-saving change, not an edit.
bool recordIsStale(const catalog::Record& rec, const ListedFile& listed);

// "Make Thumbnails Smaller" / "Make Thumbnails Larger": the grid's cells (and
// the width later thumbnails are built at) change by 5 pixels within bounds.
void makeThumbnailsSmaller(IThumbGrid& grid, settings::SettingsStore& settings);
void makeThumbnailsLarger(IThumbGrid& grid, settings::SettingsStore& settings);

}  // namespace lvx
