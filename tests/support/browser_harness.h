#pragma once
// The main window's logic wired to fakes: a program folder and a pictures
// folder in a sandbox, a real catalog, settings store and work image, and the
// window ports recorded. Catalog and browser tests build on it.

#include "catalog/catalog_table.h"
#include "catalog/file_list_box.h"
#include "state/main_state.h"
#include "catalog/shown_folder.h"
#include "platform/image/work_image.h"
#include "platform/settings/settings_store.h"
#include "catalog/folder_loader.h"
#include "catalog/thumbnail_builder.h"
#include "support/fakes.h"
#include "support/qstring_printer.h"
#include "support/sandbox.h"

#include <QImage>
#include <QString>

namespace lvx::test {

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
  FileListBox fileList;
  FakeFolderTree tree;
  FakeThumbGrid grid;
  FakeImageView preview;
  FakeStatusBar status;
  FakeProgressBar progress;
  ScriptedPump pump;
  RecordingPrompts prompts;
  FakeClipboard clipboard;
  ShownFolder shown;
  ThumbnailBuilder builder;
  FolderLoader loader;

  // Selects a folder in the tree, which runs the folder load.
  void select(const QString& folder) { tree.selectFolder(folder); }
  // Writes a picture into the pictures folder (by the extension's writer).
  QString addPicture(const QString& name, int width, int height, QColor tint = QColor(200, 80, 40));
  QString addPicture(const QString& name, const QImage& image);
  // Number of catalog records (opens the table when needed).
  int recordCount();
  // The record of a path (exact), or nothing.
  std::optional<catalog::Record> record(const QString& path);
  QStringList folderFiles() const { return lists.FolderFiles ? *lists.FolderFiles : QStringList(); }
};

// Size of a picture file as the image layer decodes it at full size.
QSize pictureSize(const QString& path);

}  // namespace lvx::test
