#include "gallery/gallery_collector.h"

#include "gallery/page_writers.h"
#include "platform/fs.h"
#include "platform/image/format.h"

namespace lvx::gallery {

GalleryCollector::GalleryCollector(FileSearch& FSearch3, ProcessLists& lists) : search_(FSearch3), lists_(lists) {
  search_.OnFileFind = [this](const QString& fullpath, const SearchRecord& info) { FSearch3FileFind(fullpath, info); };
}

bool GalleryCollector::isGalleryPicture(const QString& fileName) {
  const PathParts parts = splitPath(fileName);
  if (parts.name.contains(QLatin1String(kBackgroundPrefix), Qt::CaseSensitive)) return false;
  return image::isPictureName(parts.extension);
}

void GalleryCollector::FSearch3FileFind(const QString& fullpath, const SearchRecord& info) {
  // The main window closed while the search served messages: the list is gone.
  if (!lists_.alive()) {
    search_.Stop = true;
    return;
  }
  if (info.isFolder || !fullpath.startsWith(root_)) return;
  if (!leaveOut_.isEmpty() && fullpath.startsWith(leaveOut_)) return;
  if (!isGalleryPicture(info.name)) return;
  // NOTE: the whole path is tested, since a folder's name may be the one
  // that is not UTF-8.
  const QString path = fullpath + info.name;
  if (isUnreadableName(QString(), path)) {
    unreadable_ << path;
    return;
  }
  lists_.GalleryList->append(path);
}

int GalleryCollector::collect(const QString& folder, const QString& leaveOut) {
  unreadable_.clear();
  if (!lists_.alive()) return 0;
  lists_.GalleryList->clear();
  if (!leaveOut.isEmpty() && folder.startsWith(leaveOut)) return 0;
  root_ = folder;
  leaveOut_ = leaveOut;
  search_.setSearchFile(folder + QStringLiteral("*.*"));
  search_.Start();
  leaveOut_.clear();
  return lists_.alive() ? static_cast<int>(lists_.GalleryList->size()) : 0;
}

}  // namespace lvx::gallery
