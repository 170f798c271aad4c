#pragma once
// Keys of the thumbnail grid: Delete removes the framed picture (from the
// disk, or into the desktop's trash when "DeleteToTrash" says so), its
// thumbnail file and its catalog record after a warning; Enter opens it in
// the viewer.

#include "browser/dialogs.h"
#include "browser/selection.h"
#include "catalog/catalog_table.h"
#include "catalog/shown_folder.h"
#include "platform/ports.h"
#include "platform/settings/settings_store.h"

#include <functional>

namespace lvx {

inline constexpr int kKeyDelete = 46;  // virtual key codes of the grid's key handler
inline constexpr int kKeyEnter = 13;

class GridKeys {
 public:
  GridKeys(ShownFolder& shown, catalog::CatalogTable& table, IDeleteWarning& warning, IPrompts& prompts,
           SelectionPreview& selection, IImageView& preview, const settings::SettingsStore& settings);

  // Key-down in the grid.
  void keyDown(int key);

  // Opens a picture in the viewer (Enter); the path of the framed picture,
  // empty when nothing is framed.
  std::function<void(const QString& path)> openViewer;

 private:
  void deleteSelected();

  ShownFolder& shown_;
  catalog::CatalogTable& table_;
  IDeleteWarning& warning_;
  IPrompts& prompts_;
  SelectionPreview& selection_;
  IImageView& preview_;
  const settings::SettingsStore& settings_;
};

}  // namespace lvx
