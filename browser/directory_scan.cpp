#include "browser/directory_scan.h"

#include "platform/fs.h"
#include "platform/image/format.h"
#include "platform/image/interrupt.h"

#include <QDir>

#include <algorithm>

namespace lvx {

QString processingText(int index, int count, const QString& path) {
  return QStringLiteral("Processing %1 of %2 %3").arg(QString::number(index), QString::number(count), path);
}

bool isThumbnailFileName(const QString& path) {
  return splitPath(path).name.left(5).compare(QLatin1String("thmb_"), Qt::CaseInsensitive) == 0;
}

void DirectoryScan::SearchPump::processEvents() {
  pump_.processEvents();
  if (state_.ScanRunning != 1) search_.Stop = true;
}

// NOTE: search_ is only handed a reference to searchPump_ here; the pump
// reaches the search only once a search runs.
DirectoryScan::DirectoryScan(ScanState& state, ProcessLists& lists, IFolderTree& tree, IStatusBar& status,
                             IProgressBar& progress, IMessagePump& pump, IScreenCursor& cursor, IPrompts& prompts,
                             BuildThumbnail build, StartAhead startAhead)
    : state_(state),
      lists_(lists),
      tree_(tree),
      status_(status),
      progress_(progress),
      pump_(pump),
      cursor_(cursor),
      prompts_(prompts),
      build_(std::move(build)),
      startAhead_(std::move(startAhead)),
      searchPump_(pump, state, search_),
      search_(searchPump_) {
  search_.OnFileFind = [this](const QString& fullpath, const SearchRecord& info) { fileFind(fullpath, info); };
}

void DirectoryScan::fileFind(const QString& fullpath, const SearchRecord& info) {
  // The close event may have released the lists while the search served messages.
  if (state_.ScanRunning != 1 || !lists_.alive()) return;
  // A folder named like a picture ("Album.jpg") matches the mask too; it has
  // no thumbnail to build.
  if (info.isFolder) return;
  // A name that is not UTF-8 opens no file: left out, never given a record
  // that another such name would share.
  if (isUnreadableName(fullpath, info.name)) {
    unreadable_ << fullpath + info.name;
    return;
  }
  lists_.ScanFiles->append(fullpath + info.name);
}

void DirectoryScan::run() {
  if (!lists_.alive()) return;  // the window has closed
  // Started while a large picture decodes: the scan follows that decode.
  if (image::decodeServingMessages()) return image::deferUntilDecodeEnds([this] { run(); });
  state_.ScanRunning = 1;
  cursor_.showHourglass();
  status_.setPanelText(3, kScanningForFiles);
  lists_.ScanFiles->clear();
  unreadable_.clear();
  pump_.processEvents();

  // Escape, the close request and a scan started inside this one clear the
  // flag; from then on this scan touches neither the list nor the catalog.
  const auto running = [this] { return state_.ScanRunning == 1 && lists_.alive(); };

  if (running()) {
    QString folder = tree_.selectedFolder();
    // No folder selected: the working folder, named in full so that the
    // catalog only ever holds absolute paths.
    // NOTE: a working folder that was removed has no path; the root stands
    // for it then, so the search still names absolute paths.
    if (folder.isEmpty()) {
      const QString working = QDir::currentPath();
      folder = working.isEmpty() ? QStringLiteral("/") : withTrailingSlash(working);
    }
    search_.Stop = false;
    search_.setSearchFile(folder + image::pictureMask(QString::fromLatin1(kScanMask)));
    search_.Start();
  }

  if (running()) {
    QStringList& found = *lists_.ScanFiles;
    std::sort(found.begin(), found.end(), lessIgnoringCase);
    const int count = static_cast<int>(found.size());
    progress_.setPosition(0);
    progress_.setMaximum(count);
    const std::unique_ptr<BuildAhead> ahead = startAhead_ ? startAhead_() : nullptr;
    for (int i = 0; i < count && running() && i < lists_.ScanFiles->size(); ++i) {
      progress_.setMaximum(count);
      progress_.setPosition(i);
      const QString path = lists_.ScanFiles->at(i);
      status_.setPanelText(3, processingText(i, count, path));
      pump_.processEvents();
      if (!running()) break;
      if (isThumbnailFileName(path)) continue;  // one of our own thumbnail files
      if (ahead) ahead->upcoming(*lists_.ScanFiles, i);
      build_(path);
    }
  }

  progress_.setPosition(0);
  cursor_.restore();
  status_.setPanelText(3, QString());
  const bool stopped = state_.ScanRunning != 1;
  state_.ScanRunning = 0;
  if (!stopped && !unreadable_.isEmpty()) prompts_.showMessage(unreadableNamesText(unreadable_));
}

void DirectoryScan::keyPress(QChar key) {
  if (key != QChar(27) || state_.ScanRunning != 1) return;
  search_.Stop = true;       // ends the search
  state_.ScanRunning = 0;    // ends the building before the next picture
  status_.setPanelText(3, kStopping);
  pump_.processEvents();
}

}  // namespace lvx
