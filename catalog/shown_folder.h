#pragma once
// The one owner of what the grid shows: the shown folder's file list, the
// pictures with a cell (`FolderFiles`, in cell order, sorted by name ignoring
// case), the cells themselves, the selected picture, the byte total and the
// file count with status panels 1 and 2. The folder load fills it; the
// commands that add, rebuild, rename or delete a picture go through it, so the
// cells, the lists, the counters and the selection never disagree.
//
// The selection follows the picture: whatever is inserted or removed around
// it, the frame stays on the same picture (a removed selected picture leaves
// the frame on the picture that followed it, else on the new last one).

#include "catalog/file_list_box.h"
#include "catalog/main_state.h"
#include "platform/ports.h"

#include <QString>
#include <cstdint>

namespace lvx {

class ShownFolder {
 public:
  ShownFolder(MainState& state, ProcessLists& lists, FileListBox& fileList, IThumbGrid& grid, IStatusBar& status);

  // The folder the grid shows, with a trailing "/"; empty before the first load.
  const QString& folder() const { return folder_; }
  // True when `path` lies directly in the shown folder (letter case counts).
  bool holds(const QString& path) const;
  // False once the main window's close event released the lists.
  bool alive() const { return lists_.alive(); }

  // --- the folder load -------------------------------------------------------------
  // Starts showing `folder`: lists its pictures afresh, and the grid,
  // `FolderFiles`, `FolderBytes` and `FolderFileCount` start empty.
  void reset(const QString& folder);
  // `FolderFileCount` and `FilesText` from the file list.
  void countFiles();
  // The load reached a picture with a thumbnail: its cell and its entry, at
  // their sorted place (the end, unless a command showed later names meanwhile).
  void add(const QString& path, const QString& thumbnailFile);
  void addBytes(std::int64_t bytes);
  // Counts the changes commands made to the lists (insertions, removals), so
  // that a load running around them can tell its position moved.
  std::uint64_t revision() const { return revision_; }

  // --- commands ---------------------------------------------------------------------
  // A picture new in the folder: a file-list entry, a cell and an entry at the
  // sorted place; the byte total, the count and panels 1 and 2 follow.
  void insertSorted(const QString& path, const QString& thumbnailFile, std::int64_t bytes);
  // A shown picture's thumbnail was rebuilt: its cell shows `thumbnailFile`.
  // Found exactly, else ignoring letter case (the name's case changed on disk:
  // the entry takes the new spelling). Byte total and panel 2 follow. False
  // when the picture has no cell.
  bool replace(const QString& path, const QString& thumbnailFile, std::int64_t oldBytes, std::int64_t newBytes);
  // A picture left the folder: its cell, its entries, its bytes; count and
  // panels 1 and 2 follow. True when it had a cell.
  bool remove(const QString& path, std::int64_t bytes);

  // --- reading -------------------------------------------------------------------------
  int count() const;
  // The cell of exactly this path, or -1.
  int indexOf(const QString& path) const;
  QString pathAt(int index) const;
  int selectedIndex() const { return grid_.selectedImage(); }
  // The framed picture's path; empty when nothing is framed.
  QString selectedPath() const;
  // Frames a picture's cell (no selection event); false when it has none.
  bool select(const QString& path);
  // Panel 1 the file-count text, panel 2 the megabytes.
  void showTotals();

 private:
  // The place where `path` goes in the sorted `FolderFiles`.
  int sortedPlace(const QString& path) const;
  void insertAt(int index, const QString& path, const QString& thumbnailFile);
  void showCount();

  MainState& state_;
  ProcessLists& lists_;
  FileListBox& fileList_;
  IThumbGrid& grid_;
  IStatusBar& status_;
  QString folder_;
  std::uint64_t revision_ = 0;
};

}  // namespace lvx
