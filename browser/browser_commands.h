#pragma once
// The browser as one object: the shown folder and what works on it, from the
// folder load to Remove Orphans. The main window, the tests and the
// benchmarks construct this one object from the shared state, the catalog,
// the work image, the settings and the window parts (BrowserPorts).

#include "browser/deletion.h"
#include "browser/dialogs.h"
#include "browser/directory_scan.h"
#include "browser/file_commands.h"
#include "browser/grid_order.h"
#include "browser/orphan_removal.h"
#include "browser/selection.h"
#include "catalog/catalog_table.h"
#include "catalog/file_list_box.h"
#include "catalog/folder_loader.h"
#include "catalog/folder_watch.h"
#include "catalog/shown_folder.h"
#include "catalog/thumbnail_builder.h"
#include "platform/folder_watcher.h"
#include "platform/image/work_image.h"
#include "platform/ports.h"
#include "platform/settings/settings_store.h"
#include "state/main_state.h"

#include <QString>

namespace lvx {

// The window parts the browser talks to.
struct BrowserPorts {
  IFolderTree& tree;
  IThumbGrid& grid;
  IImageView& preview;
  IStatusBar& status;
  IProgressBar& progress;
  IMessagePump& pump;          // the folder load's
  IMessagePump& loopPump;      // Scan Directory's and Remove Orphans' (many cheap items)
  IMessagePump& loadLoopPump;  // between a folder load's pictures (many cheap ones in a catalogued folder)
  IPrompts& prompts;
  IClipboard& clipboard;
  IScreenCursor& cursor;
  IDeleteWarning& deleteWarning;
  IRenameDialog& renameDialog;
  IPropertiesDialog& propertiesDialog;
  IProgressDialog& orphanProgress;
  IFolderWatcher& watcher;
};

class BrowserCommands {
 public:
  // Each part takes its slice of `state`: the load and the shown folder
  // `load`, the thumbnail builds `build`, Scan Directory `scan`, Remove
  // Orphans `orphans`. `programFolder` holds the catalog and the thumbnails.
  BrowserCommands(MainState& state, ProcessLists& lists, catalog::CatalogTable& table, image::WorkImage& work,
                  settings::SettingsStore& settings, BrowserPorts ports, const QString& programFolder);
  BrowserCommands(const BrowserCommands&) = delete;
  BrowserCommands& operator=(const BrowserCommands&) = delete;

  FileListBox FileListBox1;  // hidden: the shown folder's picture files
  // What the grid shows: the one owner of the cells, `FolderFiles`, the file
  // list, the selection and the folder's totals.
  ShownFolder Shown;
  ThumbnailBuilder ThumbBuilder;
  FolderLoader Loader;
  SelectionPreview Selection;
  // The shown folder watched on disk, so other programs' changes show at once.
  FolderWatch Watch;
  // View ▸ Sort by.
  GridOrder Order;
  GridKeys Keys;
  FileCommands Commands;
  // Scan Directory (with its search FSearch2) and Remove Orphans.
  DirectoryScan Scan;
  OrphanRemoval Orphans;
};

}  // namespace lvx
