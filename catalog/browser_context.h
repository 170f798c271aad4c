#pragma once
// Everything the main window's commands work with, handed to the classes that
// hold their logic: the shared state, the catalog, the work image, settings and
// the window ports. The main window builds one; tests build one from fakes.

#include "catalog/catalog_table.h"
#include "catalog/main_state.h"
#include "platform/fs.h"
#include "platform/image/work_image.h"
#include "platform/ports.h"
#include "platform/settings/settings_store.h"

#include <QString>
#include <vector>

namespace lvx {

// The hidden list of the shown folder's picture files (names without folder),
// sorted ignoring case. Its count is the folder's file count.
struct FileListBox {
  static constexpr char kMask[] = "*.jpg;*.bmp;*.gif;*.tif;*.ico;*.pcx;*.png;*.cur;*.wmf;*.jpeg;*.emf";
  std::vector<ListedFile> items;
  int count() const { return static_cast<int>(items.size()); }
  // Lists `folder` afresh with the mask.
  void fill(const QString& folder);
  // Inserts a name at its sorted place.
  void add(const QString& name);
  void removeAt(int index);
  void clear() { items.clear(); }
};

struct BrowserContext {
  MainState& state;
  ProcessLists& lists;
  settings::SettingsStore& settings;
  catalog::CatalogTable& table;
  image::WorkImage& work;      // the hidden work image thumbnails are built in
  FileListBox& fileList;
  IFolderTree& tree;
  IThumbGrid& grid;
  IImageView& preview;
  IStatusBar& status;
  IProgressBar& progress;
  IMessagePump& pump;
  IPrompts& prompts;
  IClipboard& clipboard;
  QString programFolder;       // with a trailing "/"
};

}  // namespace lvx
