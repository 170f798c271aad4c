#pragma once
// The browser commands wired to the harness, with scripted dialogs.

#include "browser/deletion.h"
#include "browser/dialogs.h"
#include "browser/file_commands.h"
#include "browser/selection.h"
#include "support/browser_harness.h"

namespace lvx::test {

struct ScriptedDeleteWarning : IDeleteWarning {
  bool answer = true;
  int asked = 0;
  bool toTrash = false;  // what the last warning said
  bool confirm(bool trash) override {
    ++asked;
    toTrash = trash;
    return answer;
  }
};

struct ScriptedRenameDialog : IRenameDialog {
  std::optional<QString> answer;
  QString label, from;
  std::optional<QString> ask(const QString& l, const QString& f) override {
    label = l;
    from = f;
    return answer;
  }
};

struct CountingPropertiesDialog : IPropertiesDialog {
  int shown = 0;
  void show() override { ++shown; }
};

struct BrowserFixture : BrowserHarness {
  ScriptedDeleteWarning warning;
  ScriptedRenameDialog renameDialog;
  CountingPropertiesDialog propertiesDialog;
  SelectionPreview selection{shown, grid, preview, status, settings, state};
  GridKeys keys{shown, table, warning, prompts, selection, preview, settings};
  FileCommands commands{shown, table, builder, work, selection,
                        FileCommands::Ports{tree, clipboard, prompts, renameDialog, propertiesDialog}};

  // Selects a cell as the grid does (and raises the selection event).
  void selectCell(int index) {
    grid.selected = index;
    selection.imageSelect(index);
  }
};

}  // namespace lvx::test
