#pragma once
// The hidden list of the shown folder's picture files: names without folder,
// with what the listing's stat gave. Its count is the folder's file count.
// It is kept in the order a load walks the folder: the grid's order, by name
// ignoring case unless the grid is sorted otherwise (a sort by date taken
// walks by last write, the nearest order the listing knows).

#include "catalog/picture_order.h"
#include "platform/fs.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace lvx {

struct FileListBox {
  static constexpr char kMask[] = "*.jpg;*.bmp;*.gif;*.tif;*.ico;*.pcx;*.png;*.cur;*.wmf;*.jpeg;*.emf";
  // kMask followed by the other picture names the image layer reads.
  static QString mask();
  std::vector<ListedFile> items;
  // Names of the last fill that are not valid UTF-8: they show with
  // replacement characters, cannot be opened by that text and are left out.
  QStringList unreadableNames;

  int count() const { return static_cast<int>(items.size()); }
  // Lists `folder` afresh with the mask, in the walk order.
  void fill(const QString& folder);
  // Inserts an entry at its place; a name listed already is not listed twice.
  void add(const ListedFile& file);
  void add(const QString& name) { add(ListedFile{name}); }
  // The entry of exactly this name, or -1.
  int indexOf(const QString& name) const;
  // The first entry that comes after `file` in the walk order (count() when none does).
  int indexAfter(const ListedFile& file) const;
  int indexAfter(const QString& name) const { return indexAfter(ListedFile{name}); }
  // Removes the entry of this name; false when there is none.
  bool remove(const QString& name);
  // The grid's order; the entries are sorted again when it changes.
  void setOrder(const PictureOrder& order);
  const PictureOrder& order() const { return order_; }
  void clear() {
    items.clear();
    unreadableNames.clear();
  }

 private:
  bool walksBefore(const ListedFile& a, const ListedFile& b) const;
  PictureOrder order_;
  PictureOrder walk_;  // order_, with a sort by date taken walking by last write
};

}  // namespace lvx
