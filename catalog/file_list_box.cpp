#include "catalog/file_list_box.h"

#include <algorithm>

namespace lvx {

namespace {

bool nameLess(const ListedFile& a, const ListedFile& b) { return lessIgnoringCase(a.name, b.name); }

}  // namespace

void FileListBox::fill(const QString& folder) {
  items = listFolder(folder, QString::fromLatin1(kMask));
  unreadableNames.clear();
  // Pictures whose names are not UTF-8 are left out rather than merged or misread.
  std::erase_if(items, [&](const ListedFile& f) {
    if (!isUnreadableName(folder, f.name)) return false;
    unreadableNames << f.name;
    return true;
  });
}

int FileListBox::indexOf(const QString& name) const {
  ListedFile key;
  key.name = name;
  const auto at = std::lower_bound(items.begin(), items.end(), key, nameLess);
  return at != items.end() && at->name == name ? static_cast<int>(at - items.begin()) : -1;
}

int FileListBox::indexAfter(const QString& name) const {
  ListedFile key;
  key.name = name;
  return static_cast<int>(std::upper_bound(items.begin(), items.end(), key, nameLess) - items.begin());
}

void FileListBox::add(const QString& name) {
  if (indexOf(name) >= 0) return;
  ListedFile entry;
  entry.name = name;
  items.insert(items.begin() + indexAfter(name), std::move(entry));
}

bool FileListBox::remove(const QString& name) {
  const int i = indexOf(name);
  if (i < 0) return false;
  items.erase(items.begin() + i);
  return true;
}

}  // namespace lvx
