#include "catalog/browser_context.h"

#include <algorithm>

namespace lvx {

void FileListBox::fill(const QString& folder) { items = listFolder(folder, QString::fromLatin1(kMask)); }

void FileListBox::add(const QString& name) {
  ListedFile entry;
  entry.name = name;
  auto pos = std::upper_bound(items.begin(), items.end(), entry, [](const ListedFile& a, const ListedFile& b) {
    return lessIgnoringCase(a.name, b.name);
  });
  items.insert(pos, std::move(entry));
}

void FileListBox::removeAt(int index) {
  if (index >= 0 && index < count()) items.erase(items.begin() + index);
}

}  // namespace lvx
