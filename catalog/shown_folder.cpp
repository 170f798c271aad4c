/*
 * Keeps the grid's cells, `FolderFiles`, a parallel list of sort facts and the file list box in
 * step for the shown folder. Positions are found by binary search over `FolderFiles`: by name in
 * the plain order, otherwise with the sought picture's facts from a by-path hash. Each command's
 * change bumps `revision_` so a running load can notice, and a re-sort also bumps `sortRevision_`.
 * Places of left folders are kept, and `pending_` is applied from insertAt as matching cells
 * appear.
 */
#include "catalog/shown_folder.h"

#include "platform/image/exif_date.h"

#include <QFile>

#include <algorithm>
#include <numeric>
#include <sys/stat.h>

namespace lvx {

namespace {

QString nameOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

QStringView nameView(const QString& path) { return QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1); }

}  // namespace

ShownFolder::ShownFolder(LoadState& state, ProcessLists& lists, FileListBox& fileList, IThumbGrid& grid,
                         IStatusBar& status)
    : readTaken([](const QString& path) { return image::dateTaken(path); }),
      state_(state),
      lists_(lists),
      fileList_(fileList),
      grid_(grid),
      status_(status) {}

// Folder "/a/": "/a/b.jpg" holds, "/a/c/b.jpg" does not (a slash after the prefix), and "/a/"
// itself does not (not longer).
bool ShownFolder::holds(const QString& path) const {
  return !folder_.isEmpty() && path.size() > folder_.size() && path.startsWith(folder_) &&
         path.indexOf(QLatin1Char('/'), folder_.size()) < 0;
}

void ShownFolder::reset(const QString& folder) {
  if (showing) showing(folder);
  // The old folder's place is stored before folder_ changes; the new folder's stored place then
  // becomes pending.
  if (alive()) rememberPlace();
  folder_ = folder;
  pending_.reset();
  if (const auto at = places_.constFind(folder); at != places_.constEnd()) pending_ = *at;
  state_.FolderBytes = 0;
  lists_.FolderFileCount = 0;
  fileList_.fill(folder);
  grid_.clear();
  facts_.clear();
  facts_.reserve(fileList_.count());
  factsByPath_.clear();
  if (alive()) lists_.FolderFiles->clear();
  ++revision_;
}

void ShownFolder::countFiles() {
  lists_.FolderFileCount = fileList_.count();
  state_.FilesText = filesText(lists_.FolderFileCount);
}

int ShownFolder::count() const { return alive() ? static_cast<int>(lists_.FolderFiles->size()) : 0; }

// The plain order compares names alone, so facts are not consulted.
bool ShownFolder::before(const QString& a, const PictureFacts& fa, const QString& b, const PictureFacts& fb) const {
  if (byName()) return lessIgnoringCase(a, b);
  return comesBefore(order_, nameView(a), fa, nameView(b), fb);
}

// `entry` must be an element stored in `FolderFiles`, not a copy: its address minus the list's
// start is the index into facts_. Hence the comparators test `&a == &path`, since the sought path
// is not in the list.
const PictureFacts& ShownFolder::factsAt(const QString& entry) const {
  return facts_[&entry - lists_.FolderFiles->constData()];
}

void ShownFolder::keepFacts(int index, const QString& path, const PictureFacts& facts) {
  facts_.insert(index, facts);
  // The name order needs no facts for lookups, so the hash stays empty then.
  if (!byName()) factsByPath_.insert(path, facts);
}

int ShownFolder::sortedPlace(const QString& path, const PictureFacts& facts) const {
  const QStringList& files = *lists_.FolderFiles;
  const bool plain = byName();
  const auto less = [&](const QString& a, const QString& b) {
    if (plain) return lessIgnoringCase(a, b);
    return before(a, &a == &path ? facts : factsAt(a), b, &b == &path ? facts : factsAt(b));
  };
  // A load reaches its pictures in the grid's order: the end is the usual place.
  if (files.isEmpty() || !less(path, files.back())) return static_cast<int>(files.size());
  return static_cast<int>(std::upper_bound(files.begin(), files.end(), path, less) - files.begin());
}

int ShownFolder::indexOf(const QString& path) const {
  if (!alive()) return -1;
  const QStringList& files = *lists_.FolderFiles;
  if (byName()) {
    // A binary search by name, then an exact match check on the found entry.
    const auto at = std::lower_bound(files.begin(), files.end(), path, lessIgnoringCase);
    return at != files.end() && *at == path ? static_cast<int>(at - files.begin()) : -1;
  }
  // Other orders need the sought picture's own facts to search; a path never inserted has none and
  // gives -1 at once.
  const auto known = factsByPath_.constFind(path);
  if (known == factsByPath_.constEnd()) return -1;
  const auto at = std::lower_bound(files.cbegin(), files.cend(), path, [&](const QString& a, const QString& b) {
    return before(a, &a == &path ? *known : factsAt(a), b, &b == &path ? *known : factsAt(b));
  });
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

const PictureFacts* ShownFolder::factsOf(const QString& path) const {
  const int index = indexOf(path);
  return index < 0 ? nullptr : &facts_[index];
}

void ShownFolder::insertAt(int index, const QString& path, const QString& thumbnailFile, const PictureFacts& facts) {
  // A cell inserted ahead of the framed one shifts its index, so the framed path is taken first
  // and framed again; an appended cell shifts nothing.
  const QString framed = selectedPath();
  lists_.FolderFiles->insert(index, path);
  keepFacts(index, path, facts);
  if (index == grid_.imageCount()) {
    grid_.appendImage(thumbnailFile);
  } else {
    grid_.insertImage(index, thumbnailFile);
    if (!framed.isEmpty()) select(framed);
  }
  // Each new cell may be the remembered framed or top picture, so the pending place is retried.
  if (pending_) restorePlace();
}

void ShownFolder::completeTaken(const QString& path, PictureFacts& facts) const {
  // Reads the date only for the date-taken order, only once per picture, and only when a reader is
  // set.
  if (order_.key != SortKey::DateTaken || facts.takenKnown || !readTaken) return;
  facts.taken = readTaken(path);
  facts.takenKnown = true;
}

void ShownFolder::add(const QString& path, const QString& thumbnailFile) {
  const int listed = fileList_.indexOf(nameOf(path));
  // A picture missing from the file list gets default facts: size and last write zero.
  add(path, thumbnailFile,
      listed >= 0 ? PictureFacts::of(fileList_.items[static_cast<std::size_t>(listed)]) : PictureFacts());
}

void ShownFolder::add(const QString& path, const QString& thumbnailFile, const PictureFacts& facts) {
  if (!alive()) return;
  PictureFacts f = facts;
  completeTaken(path, f);
  insertAt(sortedPlace(path, f), path, thumbnailFile, f);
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

PictureFacts ShownFolder::factsNow(const QString& path, ListedFile* listed) const {
  ListedFile f;
  f.name = nameOf(path);
  struct stat st {};
  // When stat fails, size, times and inode stay at their defaults.
  if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
    f.size = st.st_size;
    f.mtime = st.st_mtim.tv_sec;
    f.mtimeNs = st.st_mtim.tv_nsec;
    f.inode = st.st_ino;
  }
  if (listed) *listed = f;
  PictureFacts facts = PictureFacts::of(f);
  completeTaken(path, facts);
  return facts;
}

void ShownFolder::insertSorted(const QString& path, const QString& thumbnailFile, std::int64_t bytes) {
  if (!alive()) return;
  if (const int shown = indexOf(path); shown >= 0) {  // shown already: only its thumbnail is new
    grid_.replaceImage(shown, thumbnailFile);
    return;
  }
  ++revision_;
  ListedFile listed;
  const PictureFacts facts = factsNow(path, &listed);
  insertAt(sortedPlace(path, facts), path, thumbnailFile, facts);
  status_.setPanelText(2, megabytesText(state_.FolderBytes));
  addBytes(bytes);
  status_.setPanelText(2, megabytesText(state_.FolderBytes));
  fileList_.remove(listed.name);  // listed before with what the listing saw: now as the file is
  fileList_.add(listed);
  showCount();
}

bool ShownFolder::replace(const QString& path, const QString& thumbnailFile, std::int64_t oldBytes,
                          std::int64_t newBytes) {
  if (!alive()) return false;
  QStringList& files = *lists_.FolderFiles;
  int index = indexOf(path);
  // An exact lookup fails when the name's letter case changed on disk, so a linear
  // case-insensitive scan follows.
  if (index < 0) {
    for (int i = 0; i < files.size(); ++i) {
      if (files[i].compare(path, Qt::CaseInsensitive) == 0) {
        index = i;
        break;
      }
    }
    if (index < 0) return false;
  }
  // The file was rewritten (or its name's letter case changed on disk): the
  // lists follow the file as it is now.
  const QString before = files[index];
  ListedFile listed;
  const PictureFacts facts = factsNow(path, &listed);
  facts_[index] = facts;
  if (!byName()) {
    // The hash was keyed by the old spelling, so that key is dropped.
    factsByPath_.remove(before);
    factsByPath_.insert(path, facts);
  }
  if (fileList_.remove(nameOf(before))) fileList_.add(listed);
  files[index] = path;
  grid_.replaceImage(index, thumbnailFile);
  state_.FolderBytes = state_.FolderBytes - static_cast<long double>(oldBytes) + static_cast<long double>(newBytes);
  status_.setPanelText(2, megabytesText(state_.FolderBytes));

  // Sorted by what changed (size, date): the picture takes its new place.
  const bool after = index + 1 < files.size() && !this->before(path, facts, files[index + 1], facts_[index + 1]);
  const bool ahead = index > 0 && this->before(path, facts, files[index - 1], facts_[index - 1]);
  if (after || ahead) {
    const QString framed = selectedPath();
    // Taken out of the lists and the grid, reinserted at its sorted place, then the earlier framed
    // picture is framed again.
    files.removeAt(index);
    facts_.removeAt(index);
    grid_.deleteImage(index);
    ++revision_;
    insertAt(sortedPlace(path, facts), path, thumbnailFile, facts);
    if (!framed.isEmpty()) select(framed);
  }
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
    facts_.removeAt(index);
    grid_.deleteImage(index);
    if (framed != path) select(framed);
  }
  // The hash and file-list entries go whether or not the picture had a cell.
  factsByPath_.remove(path);
  fileList_.remove(nameOf(path));
  showCount();
  status_.setPanelText(2, megabytesText(state_.FolderBytes));
  return index >= 0;
}

void ShownFolder::setOrder(const PictureOrder& order) {
  if (order == order_) return;
  order_ = order;
  fileList_.setOrder(order);
  ++revision_;
  ++sortRevision_;
  // Before the first folder is shown the lists are not ours yet.
  if (!alive() || folder_.isEmpty() || lists_.FolderFiles->isEmpty()) return;

  QStringList& files = *lists_.FolderFiles;
  // Records from older versions lack the date taken; it is read for them before the sort compares.
  if (order_.key == SortKey::DateTaken)
    for (int i = 0; i < files.size(); ++i) completeTaken(files[i], facts_[i]);
  std::vector<int> from(static_cast<std::size_t>(files.size()));
  std::iota(from.begin(), from.end(), 0);
  // A stable sort of indices: afterwards from[k] is the old index of the picture now at k, the
  // mapping the grid needs to move its cells.
  std::stable_sort(from.begin(), from.end(),
                   [&](int a, int b) { return before(files[a], facts_[a], files[b], facts_[b]); });
  QStringList sorted;
  QList<PictureFacts> sortedFacts;
  sorted.reserve(files.size());
  sortedFacts.reserve(files.size());
  for (int i : from) {
    sorted << files[i];
    sortedFacts << facts_[i];
  }
  files = sorted;
  facts_ = sortedFacts;
  factsByPath_.clear();
  if (!byName())
    for (int i = 0; i < files.size(); ++i) factsByPath_.insert(files[i], facts_[i]);
  grid_.reorderImages(from);  // the frame stays on its picture
  // Framing its own index again scrolls the frame into view; with no frame the grid returns to the
  // top.
  if (grid_.selectedImage() >= 0)
    grid_.setSelectedImage(grid_.selectedImage());  // and in view
  else
    grid_.scrollToImage(0, 0);
}

// --- where the user left a folder ----------------------------------------------------

void ShownFolder::rememberPlace() {
  if (folder_.isEmpty()) return;
  Place place;
  place.framed = selectedPath();
  int offset = 0;
  place.topPath = pathAt(grid_.topImage(&offset));
  place.offset = offset;
  if (pending_) {  // left before all of it came back: what did not stays as it was
    if (!pending_->framed.isEmpty()) place.framed = pending_->framed;
    if (!pending_->topPath.isEmpty()) {
      place.topPath = pending_->topPath;
      place.offset = pending_->offset;
    }
  }
  // With nothing to remember the folder is forgotten rather than stored empty.
  if (place.framed.isEmpty() && place.topPath.isEmpty()) {
    places_.remove(folder_);
    placeOrder_.removeAll(folder_);
    return;
  }
  places_.insert(folder_, place);
  placeOrder_.removeAll(folder_);
  // placeOrder_ keeps folders oldest first; a stored folder moves to the end, and beyond 200 the
  // oldest are dropped from both places_ and placeOrder_.
  placeOrder_ << folder_;
  while (placeOrder_.size() > kRememberedPlaces) places_.remove(placeOrder_.takeFirst());
}

void ShownFolder::restorePlace() {
  Place& p = *pending_;
  const QString framed = selectedPath();
  // The user framed a picture meanwhile: that frame stays.
  if (!framed.isEmpty() && framed != p.framed) p.framed.clear();
  // The remembered frame is set only while nothing is framed and once its cell exists; success
  // clears it and calls the preview callback.
  if (!p.framed.isEmpty() && framed.isEmpty() && select(p.framed)) {
    p.framed.clear();
    if (framedAgain) framedAgain();
  }
  if (!p.topPath.isEmpty()) {
    // The scroll waits until the remembered top picture has a cell.
    if (const int top = indexOf(p.topPath); top >= 0) {
      grid_.scrollToImage(top, p.offset);
      p.topPath.clear();
    }
  }
  if (p.framed.isEmpty() && p.topPath.isEmpty()) pending_.reset();
}

}  // namespace lvx
