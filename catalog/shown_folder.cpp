#include "catalog/shown_folder.h"

#include <algorithm>

namespace lvx {

namespace {

QString nameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

}  // namespace

ShownFolder::ShownFolder(MainState& state, ProcessLists& lists, FileListBox& fileList, IThumbGrid& grid,
                         IStatusBar& status)
    : state_(state), lists_(lists), fileList_(fileList), grid_(grid), status_(status) {}

bool ShownFolder::holds(const QString& path) const {
  return !folder_.isEmpty() && path.size() > folder_.size() && path.startsWith(folder_) &&
         path.indexOf(QLatin1Char('/'), folder_.size()) < 0;
}

void ShownFolder::reset(const QString& folder) {
  folder_ = folder;
  state_.FolderBytes = 0;
  lists_.FolderFileCount = 0;
  fileList_.fill(folder);
  grid_.clear();
  if (alive()) lists_.FolderFiles->clear();
  ++revision_;
}

void ShownFolder::countFiles() {
  lists_.FolderFileCount = fileList_.count();
  state_.FilesText = filesText(lists_.FolderFileCount);
}

int ShownFolder::count() const { return alive() ? static_cast<int>(lists_.FolderFiles->size()) : 0; }

int ShownFolder::sortedPlace(const QString& path) const {
  const QStringList& files = *lists_.FolderFiles;
  // A load reaches its pictures in name order: the end is the usual place.
  if (files.isEmpty() || !lessIgnoringCase(path, files.back())) return static_cast<int>(files.size());
  return static_cast<int>(std::upper_bound(files.begin(), files.end(), path, lessIgnoringCase) - files.begin());
}

int ShownFolder::indexOf(const QString& path) const {
  if (!alive()) return -1;
  const QStringList& files = *lists_.FolderFiles;
  const auto at = std::lower_bound(files.begin(), files.end(), path, lessIgnoringCase);
  return at != files.end() && *at == path ? static_cast<int>(at - files.begin()) : -1;
}

QString ShownFolder::pathAt(int index) const {
  return alive() && index >= 0 && index < count() ? lists_.FolderFiles->at(index) : QString();
}

QString ShownFolder::selectedPath() const { return pathAt(grid_.selectedImage()); }

bool ShownFolder::select(const QString& path) {
  const int index = indexOf(path);
  if (index < 0) return false;
  grid_.setSelectedImage(index);
  return true;
}

void ShownFolder::insertAt(int index, const QString& path, const QString& thumbnailFile) {
  const QString framed = selectedPath();
  lists_.FolderFiles->insert(index, path);
  if (index == grid_.imageCount()) {
    grid_.appendImage(thumbnailFile);
  } else {
    grid_.insertImage(index, thumbnailFile);
    if (!framed.isEmpty()) select(framed);
  }
}

void ShownFolder::add(const QString& path, const QString& thumbnailFile) {
  if (!alive()) return;
  insertAt(sortedPlace(path), path, thumbnailFile);
}

void ShownFolder::addBytes(std::int64_t bytes) { state_.FolderBytes += static_cast<long double>(bytes); }

void ShownFolder::showCount() {
  lists_.FolderFileCount = fileList_.count();
  state_.FilesText = filesText(lists_.FolderFileCount);
  status_.setPanelText(1, state_.FilesText);
}

void ShownFolder::showTotals() {
  status_.setPanelText(1, state_.FilesText);
  status_.setPanelText(2, megabytesText(state_.FolderBytes));
}

void ShownFolder::insertSorted(const QString& path, const QString& thumbnailFile, std::int64_t bytes) {
  if (!alive()) return;
  if (const int shown = indexOf(path); shown >= 0) {  // shown already: only its thumbnail is new
    grid_.replaceImage(shown, thumbnailFile);
    return;
  }
  ++revision_;
  insertAt(sortedPlace(path), path, thumbnailFile);
  status_.setPanelText(2, megabytesText(state_.FolderBytes));
  addBytes(bytes);
  status_.setPanelText(2, megabytesText(state_.FolderBytes));
  fileList_.add(nameOf(path));
  showCount();
}

bool ShownFolder::replace(const QString& path, const QString& thumbnailFile, std::int64_t oldBytes,
                          std::int64_t newBytes) {
  if (!alive()) return false;
  QStringList& files = *lists_.FolderFiles;
  int index = indexOf(path);
  if (index < 0) {
    for (int i = 0; i < files.size(); ++i) {
      if (files[i].compare(path, Qt::CaseInsensitive) == 0) {
        index = i;
        break;
      }
    }
    if (index < 0) return false;
    // The name's letter case changed on disk: the lists follow the file.
    if (fileList_.remove(nameOf(files[index]))) fileList_.add(nameOf(path));
    files[index] = path;
  }
  grid_.replaceImage(index, thumbnailFile);
  state_.FolderBytes = state_.FolderBytes - static_cast<long double>(oldBytes) + static_cast<long double>(newBytes);
  status_.setPanelText(2, megabytesText(state_.FolderBytes));
  return true;
}

bool ShownFolder::remove(const QString& path, std::int64_t bytes) {
  if (!alive()) return false;
  ++revision_;
  state_.FolderBytes -= static_cast<long double>(bytes);
  const int index = indexOf(path);
  if (index >= 0) {
    // A removed framed cell leaves the frame on its index: the picture that
    // followed it, or the new last one. Any other framed picture keeps it.
    const QString framed = selectedPath();
    lists_.FolderFiles->removeAt(index);
    grid_.deleteImage(index);
    if (framed != path) select(framed);
  }
  fileList_.remove(nameOf(path));
  showCount();
  status_.setPanelText(2, megabytesText(state_.FolderBytes));
  return index >= 0;
}

}  // namespace lvx
