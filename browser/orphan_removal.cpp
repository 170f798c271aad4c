#include "browser/orphan_removal.h"

#include "platform/fs.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace lvx {

OrphanRemoval::OrphanRemoval(MainState& state, catalog::CatalogTable& table, IProgressDialog& dialog,
                             IMessagePump& pump, IPrompts& prompts, const QString& programFolder)
    : state_(state),
      table_(table),
      dialog_(dialog),
      pump_(pump),
      prompts_(prompts),
      thumbnailStore_(QDir::cleanPath(programFolder + QLatin1String("/ThumbNails")) + QLatin1Char('/')) {}

void OrphanRemoval::removeThumbnail(const QString& path) const {
  // A record names its thumbnail file, but only files of the thumbnail store
  // are ours to delete: a damaged or imported record never costs a picture.
  const QString clean = QDir::cleanPath(path);
  if (!clean.startsWith(thumbnailStore_)) return;
  ::unlink(QFile::encodeName(clean).constData());  // a thumbnail already gone is fine
}

OrphanRemoval::Result OrphanRemoval::run() {
  Result result;
  // Started again from the menu while the walk serves messages: one walk,
  // one dialog, is enough.
  if (running_) return result;
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running(running_);
  state_.OrphanStop = 0;
  table_.setSmallCacheMode(true);
  QString error;
  if (!table_.open(&error)) {
    prompts_.showError(error);
    return result;
  }
  table_.first();
  int count = table_.recordCount();
  state_.CatalogRecordCount = count;
  dialog_.open(kScanningForOrphans);
  dialog_.setMaximum(count);

  // NOTE: the record position lives here, not in the shared ScanIndex: a
  // folder load this walk runs inside (or that runs inside it) counts its
  // pictures there.
  QString failedPath;
  for (int i = 0; i < count; ++i) {
    if (state_.OrphanStop == 1) break;
    dialog_.setMaximum(count);
    // A command run while messages were served (Delete, a thumbnail build)
    // may have closed the catalog or moved its cursor: the walk ends there.
    if (!table_.isOpen() || table_.eof()) break;
    const catalog::Record& rec = table_.current();
    ++result.examined;
    if (fileExists(rec.Filename)) {
      table_.next();
    } else {
      const QString picture = rec.Filename;
      const QString thumbnail = rec.Filestore;
      // The cursor moves on to the following record, which takes this index.
      if (!table_.deleteRecord()) {
        failedPath = picture;
        break;
      }
      removeThumbnail(thumbnail);
      ++result.removed;
      count = table_.recordCount();
      state_.CatalogRecordCount = count;
      --i;
    }
    if (state_.OrphanStop != 1) {
      dialog_.setPosition(i);
      dialog_.setMaximum(count);
    }
    pump_.processEvents();
  }
  result.stopped = state_.OrphanStop == 1;

  if (!result.stopped) {
    dialog_.setPosition(0);
    dialog_.setLabel(QString());
  }
  table_.flushBuffers();
  table_.close();
  // Cancel has closed the dialog already; a run that ended any other way
  // closes it here.
  dialog_.close();
  if (!failedPath.isEmpty())
    prompts_.showMessage(QStringLiteral("Could not remove the catalog record of\n%1").arg(failedPath));
  return result;
}

}  // namespace lvx
