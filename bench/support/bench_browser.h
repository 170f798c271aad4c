#pragma once
// The browser as the main window builds it, with real controls and quiet
// dialogs: what the folder benchmarks drive.

#include "browser/browser_commands.h"
#include "catalog/catalog_table.h"
#include "platform/folder_watcher.h"
#include "platform/image/thumbnail_pipeline.h"
#include "platform/throttled_pump.h"
#include "platform/widgets/progress_bar_control.h"
#include "platform/widgets/qt_message_pump.h"
#include "platform/widgets/status_bar_panels.h"
#include "platform/widgets/thumb_grid_view.h"
#include "support/quiet_browser.h"

#include <cstdio>
#include <memory>

namespace lvx::bench {

struct FixedTree : IFolderTree {
  QString folder;
  QString selectedFolder() const override { return folder; }
  void selectFolder(const QString& p) override { folder = p; }
  bool createDir(const QString&, const QString&, bool, QString*) override { return false; }
};

// Counts the messages a run would have shown.
struct QuietPrompts : IPrompts {
  int shown = 0;
  void showMessage(const QString&) override { ++shown; }
  void showError(const QString&) override { ++shown; }
};

struct NullView : IImageView {
  void clear() override {}
  void setBackgroundWhite() override {}
  void setImage(const QImage&) override {}
  QImage image() const override { return {}; }
  QSize viewSize() const override { return {182, 143}; }
};

// Prints what the runs within its scope took from the thumbnail workers.
class TakenFromWorkers {
 public:
  explicit TakenFromWorkers(const char* benchmark)
      : benchmark_(benchmark), before_(ThumbnailPipeline::takenInProcess()) {}
  ~TakenFromWorkers() {
    const ThumbnailPipeline::Taken after = ThumbnailPipeline::takenInProcess();
    std::printf("%s: taken from the workers: %d decodes, %d resamples, %d encodes\n", benchmark_,
                after.decodes - before_.decodes, after.resamples - before_.resamples, after.encodes - before_.encodes);
  }
  TakenFromWorkers(const TakenFromWorkers&) = delete;
  TakenFromWorkers& operator=(const TakenFromWorkers&) = delete;

 private:
  const char* benchmark_;
  ThumbnailPipeline::Taken before_;
};

struct BenchBrowser {
  // With `watchFolders`, the shown folder is watched with inotify, as in the
  // program; otherwise nothing is watched.
  explicit BenchBrowser(const QString& folder, bool watchFolders = false)
      : programFolder(folder), inotify(watchFolders ? std::make_unique<InotifyFolderWatcher>() : nullptr) {
    lists.create();
    catalog::openCatalogAtStartup(table, programFolder);
  }
  ~BenchBrowser() { table.close(); }
  BenchBrowser(const BenchBrowser&) = delete;
  BenchBrowser& operator=(const BenchBrowser&) = delete;

  QString programFolder;
  MainState state;
  ProcessLists lists;
  settings::SettingsStore settings;
  catalog::CatalogTable table;
  image::WorkImage work;
  FixedTree tree;
  widgets::ThumbGridView grid;
  NullView preview;
  widgets::StatusBarPanels status;
  widgets::ProgressBarControl progress;
  widgets::QtMessagePump pump;
  // As the main window serves messages in long loops.
  ThrottledPump loopPump{pump};
  ThrottledPump loadLoopPump{pump};
  QuietPrompts prompts;
  QuietBrowserWindow window;
  std::unique_ptr<InotifyFolderWatcher> inotify;
  BrowserCommands browser{state, lists, table, work, settings,
                          BrowserPorts{tree, grid, preview, status, progress, pump, loopPump, loadLoopPump, prompts, window, window,
                                       window, window, window, window,
                                       inotify ? static_cast<IFolderWatcher&>(*inotify) : window},
                          programFolder};
  FolderLoader& loader = browser.Loader;

  // Selects `folder` in the tree: the folder load runs.
  void select(const QString& folder) {
    tree.folder = folder;
    loader.selectionChanging();
    loader.selectionChanged();
  }
};

}  // namespace lvx::bench
