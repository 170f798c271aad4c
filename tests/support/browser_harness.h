#pragma once
// The main window's logic wired to fakes: a program folder and a pictures
// folder in a sandbox, a real catalog, settings store and work image, the
// browser built on them as the window builds it, and the window ports
// recorded or scripted. Catalog and browser tests build on it.

#include "browser/browser_commands.h"
#include "catalog/catalog_table.h"
#include "platform/image/work_image.h"
#include "platform/settings/settings_store.h"
#include "state/main_state.h"
#include "support/fakes.h"
#include "support/progress_fakes.h"
#include "support/qstring_printer.h"
#include "support/sandbox.h"

#include <QImage>
#include <QString>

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

struct BrowserHarness {
  // A fresh program folder in the sandbox, or the given one.
  explicit BrowserHarness(const QString& programFolderOverride = QString());
  ~BrowserHarness();

  Sandbox sandbox;
  QString programFolder;   // <sandbox>/prog/
  QString pictures;        // <sandbox>/pics/
  MainState state;
  ProcessLists lists;
  settings::SettingsStore settings;
  catalog::CatalogTable table;
  image::WorkImage work;
  FakeFolderTree tree;
  FakeThumbGrid grid;
  FakeImageView preview;
  FakeStatusBar status;
  FakeProgressBar progress;
  ScriptedPump pump;
  RecordingPrompts prompts;
  FakeClipboard clipboard;
  FakeScreenCursor screenCursor;
  ScriptedDeleteWarning warning;
  ScriptedRenameDialog renameDialog;
  CountingPropertiesDialog propertiesDialog;
  FakeProgressDialog orphanDialog{state};
  FakeFolderWatcher folderWatcher;
  BrowserCommands browser;
  FileListBox& fileList = browser.FileListBox1;
  ShownFolder& shown = browser.Shown;
  ThumbnailBuilder& builder = browser.ThumbBuilder;
  FolderLoader& loader = browser.Loader;

  // Selects a folder in the tree, which runs the folder load.
  void select(const QString& folder) { tree.selectFolder(folder); }
  // Writes a picture into the pictures folder (by the extension's writer).
  QString addPicture(const QString& name, int width, int height, QColor tint = QColor(200, 80, 40));
  QString addPicture(const QString& name, const QImage& image);
  // Number of catalog records (opens the table when needed).
  int recordCount();
  // Back to a program folder without catalog and thumbnails, with a fresh
  // pump and no messages shown, for a second run over the same pictures.
  void forgetCatalogAndThumbnails();
  // The record of a path (exact), or nothing.
  std::optional<catalog::Record> record(const QString& path);
  QStringList folderFiles() const { return lists.FolderFiles ? *lists.FolderFiles : QStringList(); }
};

// Size of a picture file as the image layer decodes it at full size.
QSize pictureSize(const QString& path);

}  // namespace lvx::test
