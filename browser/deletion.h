#pragma once
// Keys of the thumbnail grid: Delete removes the selected picture, its
// thumbnail file and its catalog record after a warning; Enter opens the viewer.

#include "browser/dialogs.h"
#include "browser/selection.h"
#include "catalog/browser_context.h"

#include <functional>

namespace lvx {

inline constexpr int kKeyDelete = 46;  // virtual key codes of the grid's key handler
inline constexpr int kKeyEnter = 13;

class GridKeys {
 public:
  GridKeys(BrowserContext& ctx, SelectionPreview& selection, IDeleteWarning& warning);

  // Key-down in the grid.
  void keyDown(int key);

  // Opens the selected picture in the viewer (Enter); empty until the viewer exists.
  std::function<void()> openViewer;

 private:
  void deleteSelected();

  BrowserContext& ctx_;
  SelectionPreview& selection_;
  IDeleteWarning& warning_;
};

}  // namespace lvx
