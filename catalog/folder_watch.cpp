#include "catalog/folder_watch.h"

#include "catalog/folder_loader.h"
#include "platform/image/interrupt.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

namespace lvx {

FolderWatch::FolderWatch(ShownFolder& shown, FileListBox& fileList, catalog::CatalogTable& table,
                         ThumbnailBuilder& builder, const settings::SettingsStore& settings, IFolderWatcher& watcher,
                         IFolderTree& tree)
    : shown_(shown),
      fileList_(fileList),
      table_(table),
      builder_(builder),
      settings_(settings),
      watcher_(watcher),
      tree_(tree) {
  clock_.start();
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] { onTimer(); });
  // The watch starts before the folder is listed, so nothing written in
  // between is missed (what the listing already has is passed over).
  shown_.showing = [this](const QString& folder) { follow(folder); };
  watcher_.changed = [this](const FolderEvents& events) { take(events); };
  if (!shown_.folder().isEmpty()) follow(shown_.folder());
}

FolderWatch::~FolderWatch() {
  shown_.showing = nullptr;
  watcher_.changed = nullptr;
}

void FolderWatch::stop() {
  stopped_ = true;
  timer_.stop();
  pending_.clear();
  watcher_.watch(QString());
}

void FolderWatch::follow(const QString& folder) {
  if (stopped_) return;
  folder_ = folder;
  pending_.clear();
  rescanDue_ = false;
  folderGone_ = false;
  timer_.stop();
  watcher_.watch(folder);
}

void FolderWatch::schedule(int delayMs) {
  // Without an application there is no loop to run the timer (applyDue is called by hand).
  if (stopped_ || !QCoreApplication::instance()) return;
  const qint64 at = clock_.elapsed() + delayMs;
  if (timer_.isActive() && dueAtMs_ <= at) return;
  dueAtMs_ = at;
  timer_.start(delayMs);
}

void FolderWatch::take(const FolderEvents& events) {
  if (stopped_ || folder_.isEmpty() || events.folder != folder_) return;
  rescanDue_ = rescanDue_ || events.overflow;
  folderGone_ = folderGone_ || events.folderGone;
  const qint64 now = clock_.elapsed();
  QHash<std::uint32_t, QString> movedOut;
  for (const FolderEvent& e : events.events) {
    Pending& p = pending_[e.name];
    p.lastEventMs = now;
    switch (e.kind) {
      case FolderEvent::Created:
      case FolderEvent::Written:
        p.writing = true;
        break;
      case FolderEvent::MovedOut:
        if (e.cookie) movedOut.insert(e.cookie, e.name);
        p.writing = false;
        break;
      case FolderEvent::MovedIn:
        if (e.cookie && movedOut.contains(e.cookie)) p.renamedFrom = folder_ + movedOut.value(e.cookie);
        p.writing = false;
        break;
      case FolderEvent::Closed:
      case FolderEvent::Removed:
        p.writing = false;
        break;
      case FolderEvent::Changed:
        break;
    }
  }
  schedule(kGatherMs);
}

void FolderWatch::onTimer() {
  if (stopped_) return;
  if (!applyDue(kSliceMs)) return;
  if (deferred_) {
    schedule(kRetryMs);
    return;
  }
  const qint64 now = clock_.elapsed();
  qint64 wait = kSettleMs;
  for (auto it = pending_.cbegin(); it != pending_.cend(); ++it)
    wait = std::min(wait, it->writing ? std::max<qint64>(0, it->lastEventMs + kSettleMs - now) : 0);
  schedule(static_cast<int>(wait));
}

void FolderWatch::rescan() {
  rescanDue_ = false;
  const std::vector<ListedFile> now = listFolder(folder_, FileListBox::mask());
  QHash<QString, const ListedFile*> onDisk;
  for (const ListedFile& f : now) onDisk.insert(f.name, &f);
  const qint64 t = clock_.elapsed() - kSettleMs;  // taken as settled
  for (const ListedFile& f : fileList_.items) {
    const ListedFile* disk = onDisk.value(f.name);
    if (!disk || !disk->sameFileAs(f)) pending_[f.name].lastEventMs = t;
  }
  for (const ListedFile& f : now)
    if (fileList_.indexOf(f.name) < 0) pending_[f.name].lastEventMs = t;
}

bool FolderWatch::applyDue(int budgetMs) {
  deferred_ = false;
  if (stopped_ || folder_.isEmpty() || !shown_.alive() || shown_.folder() != folder_) {
    pending_.clear();
    return false;
  }
  // Nothing is changed under a modal dialog or a load's picture in progress,
  // nor while a large picture decodes serving messages (the viewer's, the
  // scan's): two large pictures are never held at once.
  if ((mayApply && !mayApply()) || shown_.held() || image::decodeServingMessages()) {
    deferred_ = true;
    return !pending_.isEmpty() || folderGone_ || rescanDue_;
  }
  if (folderGone_ && !folderExists(folder_)) {
    pending_.clear();
    moveToParent();
    return false;
  }
  if (folderGone_) {  // removed and made again: watch it afresh and compare
    folderGone_ = false;
    watcher_.watch(QString());
    watcher_.watch(folder_);
    rescanDue_ = true;
  }
  if (rescanDue_) rescan();

  QElapsedTimer slice;
  slice.start();
  const qint64 now = clock_.elapsed();
  QStringList due;
  for (auto it = pending_.cbegin(); it != pending_.cend(); ++it)
    if (!it->writing || now - it->lastEventMs >= kSettleMs) due << it.key();
  // In name order: a burst of copies mostly appends its cells at the end.
  std::sort(due.begin(), due.end(), lessIgnoringCase);

  const QString framedBefore = shown_.selectedPath();
  bool wrote = false;
  for (const QString& name : due) {
    if (budgetMs >= 0 && slice.elapsed() >= budgetMs) break;
    const Pending p = pending_.take(name);
    wrote = applyName(name, p, framedBefore) || wrote;
    if (!shown_.alive() || shown_.folder() != folder_) return false;  // a command took over meanwhile
  }
  // Records are committed in the catalog's batches meanwhile (commitIfDue
  // before each picture), and made durable once the burst is over.
  if (wrote && pending_.isEmpty() && table_.isOpen()) table_.flushBuffers();
  return !pending_.isEmpty();
}

bool FolderWatch::applyName(const QString& name, const Pending& p, const QString& framedBefore) {
  const QString path = folder_ + name;
  const std::optional<ListedFile> now = listOne(folder_, name, FileListBox::mask());
  const int listed = fileList_.indexOf(name);
  const bool shown = shown_.indexOf(path) >= 0;
  if (!now) {
    if (listed < 0 && !shown) return false;  // not a picture of ours, or gone already
    removePicture(name);
    return true;
  }
  if (listed >= 0 && shown && fileList_.items[static_cast<std::size_t>(listed)].sameFileAs(*now)) return false;
  showPicture(*now);
  // A framed picture renamed by another program keeps the frame under its new name.
  if (!p.renamedFrom.isEmpty() && p.renamedFrom == framedBefore && shown_.selectedPath() != path &&
      shown_.select(path) && framedChanged)
    framedChanged();
  return true;
}

void FolderWatch::showPicture(const ListedFile& listed) {
  const QString path = folder_ + listed.name;
  table_.setSmallCacheMode(true);
  if (!table_.open()) return;
  table_.commitIfDue();
  const bool hadCell = shown_.indexOf(path) >= 0;
  const bool framed = hadCell && shown_.selectedPath() == path;
  const bool found = table_.locate(path, catalog::LocateOptions::none());
  catalog::Record& rec = table_.current();
  const std::int64_t oldBytes = found ? rec.Filesize.value_or(0) : 0;
  if (!table_.isReadOnly() && (!found || hadCell || !fileExists(rec.Filestore) || recordIsStale(rec, listed))) {
    // Written as a load writes a picture it has to decode.
    if (!found) table_.append();
    builder_.refreshCurrentRecord(path, ThumbSettings::read(settings_), listed);
    rec.Filename = path;
    table_.post();
  } else if (!found) {
    return;  // a catalog that cannot be written shows only what it has
  }
  const QString thumbnail = rec.Filestore;
  if (!fileExists(thumbnail)) return;
  if (hadCell)
    shown_.replace(path, thumbnail, oldBytes, listed.size);
  else
    shown_.insertSorted(path, thumbnail, listed.size);
  if (framed && framedChanged) framedChanged();
}

void FolderWatch::removePicture(const QString& name) {
  const QString path = folder_ + name;
  const bool framed = shown_.selectedPath() == path;
  std::int64_t bytes = 0;
  table_.setSmallCacheMode(true);
  if (table_.open() && !table_.isReadOnly() && table_.locate(path, catalog::LocateOptions::none())) {
    // The record and the thumbnail go as Delete takes them; the picture is gone already.
    bytes = table_.current().Filesize.value_or(0);
    const QString thumbnail = table_.current().Filestore;
    table_.edit();
    table_.deleteRecord();
    if (!thumbnail.isEmpty()) QFile::remove(thumbnail);
  }
  shown_.remove(path, shown_.indexOf(path) >= 0 ? bytes : 0);
  if (framed && framedChanged) framedChanged();
}

void FolderWatch::moveToParent() {
  if (tree_.selectedFolder() != folder_) return;
  QString parent = folder_;
  while (parent.size() > 1) {
    parent = parent.left(parent.lastIndexOf(QLatin1Char('/'), parent.size() - 2) + 1);
    if (folderExists(parent)) break;
  }
  if (parent.isEmpty()) parent = QStringLiteral("/");
  tree_.selectFolder(parent);
}

}  // namespace lvx
