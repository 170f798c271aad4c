/*
 * Keeps the shown folder's picture entries sorted in the walk order. fill lists and filters them,
 * and setOrder sorts them again. add, remove and indexOf depend on items staying sorted by
 * walksBefore between those calls.
 */
#include "catalog/file_list_box.h"

#include "platform/image/format.h"

#include <algorithm>

namespace lvx {

QString FileListBox::mask() {
  static const QString full = image::pictureMask(QString::fromLatin1(kMask));
  return full;
}

bool FileListBox::walksBefore(const ListedFile& a, const ListedFile& b) const {
  // Ascending name is the listing's own order, so it compares names alone without building facts.
  if (walk_.key == SortKey::Name && !walk_.reversed) return lessIgnoringCase(a.name, b.name);
  return comesBefore(walk_, a.name, PictureFacts::of(a), b.name, PictureFacts::of(b));
}

void FileListBox::fill(const QString& folder) {
  items = listFolder(folder, mask());  // by name ignoring case
  unreadableNames.clear();
  // Pictures whose names are not UTF-8 are left out rather than merged or misread.
  std::erase_if(items, [&](const ListedFile& f) {
    if (!isUnreadableName(folder, f.name)) return false;
    unreadableNames << f.name;
    return true;
  });
  // The listing already comes by name ignoring case. Other orders sort it again, and the stable
  // sort keeps that name order among entries the key ties.
  if (!(walk_.key == SortKey::Name && !walk_.reversed))
    std::stable_sort(items.begin(), items.end(), [this](const ListedFile& a, const ListedFile& b) {
      return walksBefore(a, b);
    });
}

int FileListBox::indexOf(const QString& name) const {
  // Under a name key the order depends only on the name, so a binary search works. The exact
  // comparison after it rejects a name that only compares equal.
  if (walk_.key == SortKey::Name) {
    const ListedFile key{name};
    const auto at = std::lower_bound(items.begin(), items.end(), key, [this](const ListedFile& a, const ListedFile& b) {
      return walksBefore(a, b);
    });
    return at != items.end() && at->name == name ? static_cast<int>(at - items.begin()) : -1;
  }
  // Ordered by facts the caller may not have: looked for one by one.
  const auto at = std::find_if(items.begin(), items.end(), [&](const ListedFile& f) { return f.name == name; });
  return at != items.end() ? static_cast<int>(at - items.begin()) : -1;
}

int FileListBox::indexAfter(const ListedFile& file) const {
  // upper_bound places an entry after every entry it ties with: with two equal entries at 0 and 1,
  // it lands at 2.
  return static_cast<int>(
      std::upper_bound(items.begin(), items.end(), file,
                       [this](const ListedFile& a, const ListedFile& b) { return walksBefore(a, b); }) -
      items.begin());
}

void FileListBox::add(const ListedFile& file) {
  if (indexOf(file.name) >= 0) return;
  items.insert(items.begin() + indexAfter(file), file);
}

bool FileListBox::remove(const QString& name) {
  const int i = indexOf(name);
  if (i < 0) return false;
  items.erase(items.begin() + i);
  return true;
}

void FileListBox::setOrder(const PictureOrder& order) {
  order_ = order;
  walk_ = order;
  // The listing has no date taken, so walk_ uses last write while order_ keeps the grid's key.
  if (walk_.key == SortKey::DateTaken) walk_.key = SortKey::Modified;
  std::stable_sort(items.begin(), items.end(),
                   [this](const ListedFile& a, const ListedFile& b) { return walksBefore(a, b); });
}

}  // namespace lvx
