#pragma once
// The hidden list of the shown folder's picture files: names without folder,
// sorted ignoring case. Its count is the folder's file count.

#include "platform/fs.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace lvx {

struct FileListBox {
  static constexpr char kMask[] = "*.jpg;*.bmp;*.gif;*.tif;*.ico;*.pcx;*.png;*.cur;*.wmf;*.jpeg;*.emf";
  std::vector<ListedFile> items;
  // Names of the last fill that are not valid UTF-8: they show with
  // replacement characters, cannot be opened by that text and are left out.
  QStringList unreadableNames;

  int count() const { return static_cast<int>(items.size()); }
  // Lists `folder` afresh with the mask.
  void fill(const QString& folder);
  // Inserts a name at its sorted place; a name listed already is not listed twice.
  void add(const QString& name);
  // The entry of exactly this name, or -1.
  int indexOf(const QString& name) const;
  // The first entry that sorts after `name` (count() when none does).
  int indexAfter(const QString& name) const;
  // Removes the entry of this name; false when there is none.
  bool remove(const QString& name);
  void clear() {
    items.clear();
    unreadableNames.clear();
  }
};

}  // namespace lvx
