#pragma once
// Keeps the grid in step with the shown folder on disk while other programs
// change it: a picture copied in shows, one rewritten gets a new thumbnail,
// one renamed moves, one deleted disappears, each within a second, without
// loading the folder again. The work goes through the same paths a load and
// the commands use: records and thumbnails are written as a load writes them
// (ThumbnailBuilder), the record and thumbnail of a picture gone are deleted
// as Delete deletes them, and every change to the grid goes through
// ShownFolder, so the frame and the scroll position stay with their pictures.
//
// Events are gathered for a moment and applied in short slices from the
// message loop, so a copy of a thousand files shows as it goes while the
// window stays responsive. A file still being written waits until it is
// closed (or quiet for kSettleMs). Changes are applied only where nothing can
// be half done: never while a modal dialog runs (`mayApply`), never while a
// load works on a picture (ShownFolder::held) or any large decode serves
// messages, only in the message-serving calls between pictures, as any
// command run there would.
//
// A shown folder that is removed, renamed away or unmounted moves the tree to
// its nearest parent that still exists.

#include "catalog/catalog_table.h"
#include "catalog/file_list_box.h"
#include "catalog/shown_folder.h"
#include "catalog/thumbnail_builder.h"
#include "platform/folder_watcher.h"
#include "platform/ports.h"
#include "platform/settings/settings_store.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include <functional>

namespace lvx {

class FolderWatch {
 public:
  static constexpr int kGatherMs = 50;   // events gathered before the first slice
  static constexpr int kSliceMs = 40;    // work per slice before the loop runs again
  static constexpr int kRetryMs = 100;   // while changes may not be applied
  static constexpr int kSettleMs = 400;  // a file written but not closed is taken after this quiet

  FolderWatch(ShownFolder& shown, FileListBox& fileList, catalog::CatalogTable& table, ThumbnailBuilder& builder,
              const settings::SettingsStore& settings, IFolderWatcher& watcher, IFolderTree& tree);
  ~FolderWatch();
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;

  // Whether changes may be applied now; the window says no while a modal
  // dialog runs. Always yes when unset.
  std::function<bool()> mayApply;
  // The framed picture was rewritten, renamed or removed: preview the framed one.
  std::function<void()> framedChanged;

  // A batch of events from the watcher (also called by tests).
  void take(const FolderEvents& events);
  // Applies what is due, for at most `budgetMs` (no limit when negative).
  // Nothing while changes may not be applied (mayApply, a load's picture in
  // progress). True when something is left for later.
  bool applyDue(int budgetMs = kSliceMs);
  // Names waiting to be applied.
  int pendingCount() const { return static_cast<int>(pending_.size()); }
  // Stops watching for good (the main window's close event).
  void stop();

 private:
  struct Pending {
    bool writing = false;       // created or written, not closed yet
    qint64 lastEventMs = 0;
    QString renamedFrom;        // the other half of a rename within the folder
  };

  void follow(const QString& folder);
  void schedule(int delayMs);
  void onTimer();
  // Lists the whole folder again and marks what differs (lost events).
  void rescan();
  bool applyName(const QString& name, const Pending& p, const QString& framedBefore);
  void showPicture(const ListedFile& listed);
  void removePicture(const QString& name);
  void moveToParent();

  ShownFolder& shown_;
  FileListBox& fileList_;
  catalog::CatalogTable& table_;
  ThumbnailBuilder& builder_;
  const settings::SettingsStore& settings_;
  IFolderWatcher& watcher_;
  IFolderTree& tree_;
  QString folder_;  // the folder watched, the shown one
  QHash<QString, Pending> pending_;
  bool rescanDue_ = false;
  bool deferred_ = false;  // the last applyDue could not apply anything
  bool folderGone_ = false;
  bool stopped_ = false;
  QElapsedTimer clock_;
  QTimer timer_;
  qint64 dueAtMs_ = 0;  // when the timer runs out (clock_)
};

}  // namespace lvx
