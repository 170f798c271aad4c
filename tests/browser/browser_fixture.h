#pragma once
// The browser commands of the harness, with scripted dialogs.

#include "support/browser_harness.h"

namespace lvx::test {

struct BrowserFixture : BrowserHarness {
  SelectionPreview& selection = browser.Selection;
  GridKeys& keys = browser.Keys;
  FileCommands& commands = browser.Commands;

  // Selects a cell as the grid does (and raises the selection event).
  void selectCell(int index) {
    grid.selected = index;
    selection.imageSelect(index);
  }
};

}  // namespace lvx::test
