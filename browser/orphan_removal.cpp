#include "browser/orphan_removal.h"

#include "platform/fs.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace lvx {

namespace {

enum class Presence { There, Gone, Unknown };

// Gone only when the system says so: no such file, or a part of its path is
// not a folder. A folder where the picture was is not the picture. Any other
// failure (no permission, an I/O error, a name too long) tells nothing.
Presence presenceOf(const QString& path, int* error) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) == 0) return S_ISDIR(st.st_mode) ? Presence::Gone : Presence::There;
  *error = errno;
  return *error == ENOENT || *error == ENOTDIR ? Presence::Gone : Presence::Unknown;
}

QString counted(int n, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
}

}  // namespace

QString OrphanRemoval::endMessage(const Result& r, const QString& firstUnchecked, const QString& uncheckedReason,
                                  const QString& failedPath) {
  QStringList parts;
  if (r.cutShort)
    parts << QStringLiteral("Remove Orphans stopped before the end of the catalog.\n%1 removed.")
                 .arg(counted(r.removed, "orphaned record was", "orphaned records were"));
  if (r.unchecked > 0)
    parts << QStringLiteral("%1 could not be checked, so their records were kept:\n%2 (%3)%4")
                 .arg(counted(r.unchecked, "picture", "pictures"), firstUnchecked, uncheckedReason,
                      r.unchecked > 1 ? QStringLiteral("\nand others.") : QString());
  if (!failedPath.isEmpty()) parts << QStringLiteral("Could not remove the catalog record of\n%1").arg(failedPath);
  return parts.join(QStringLiteral("\n\n"));
}

OrphanRemoval::OrphanRemoval(OrphanState& state, catalog::CatalogTable& table, IProgressDialog& dialog,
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
  // The deletions are stored together when the walk ends (or is cancelled):
  // one commit instead of one per batch of records. A walk cut short by a
  // crash leaves every record in place, to be removed by the next run.
  table_.setWriteBatch(catalog::CatalogTable::kUntilFlush);
  table_.first();
  int count = table_.recordCount();
  state_.CatalogRecordCount = count;
  dialog_.open(kScanningForOrphans);
  dialog_.setMaximum(count);

  // NOTE: the record position lives here, not in the shared ScanIndex: a
  // folder load this walk runs inside (or that runs inside it) counts its
  // pictures there.
  QString failedPath;
  QString firstUnchecked, uncheckedReason;
  for (int i = 0; i < count; ++i) {
    if (state_.OrphanStop == 1) break;
    dialog_.setMaximum(count);
    // A command run while messages were served (Delete, a thumbnail build)
    // may have closed the catalog or moved its cursor: the walk ends there.
    if (!table_.isOpen()) {
      result.cutShort = true;
      break;
    }
    if (table_.eof()) break;
    const catalog::Record& rec = table_.current();
    ++result.examined;
    int error = 0;
    const Presence presence = presenceOf(rec.Filename, &error);
    if (presence != Presence::Gone) {
      if (presence == Presence::Unknown && result.unchecked++ == 0) {
        firstUnchecked = rec.Filename;
        uncheckedReason = QString::fromLocal8Bit(std::strerror(error));
      }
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
  result.cutShort = result.cutShort || result.stopped;

  if (!result.stopped) {
    dialog_.setPosition(0);
    dialog_.setLabel(QString());
  }
  table_.flushBuffers();
  table_.close();
  // Cancel has closed the dialog already; a run that ended any other way
  // closes it here.
  dialog_.close();
  if (const QString message = endMessage(result, firstUnchecked, uncheckedReason, failedPath); !message.isEmpty())
    prompts_.showMessage(message);
  return result;
}

}  // namespace lvx
