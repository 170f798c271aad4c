#pragma once
// The one owner of what the grid shows: the shown folder's file list, the
// pictures with a cell (`FolderFiles`, in cell order: the grid's sort order,
// by name ignoring case unless the user sorted otherwise), the cells
// themselves, the selected picture, the byte total and the file count with
// status panels 1 and 2. The folder load fills it; the commands that add,
// rebuild, rename or delete a picture go through it, and so does the folder
// watch, so the cells, the lists, the counters and the selection never
// disagree.
//
// The selection follows the picture: whatever is inserted, removed or sorted
// around it, the frame stays on the same picture (a removed selected picture
// leaves the frame on the picture that followed it, else on the new last one).
//
// Leaving a folder remembers its framed picture and where the grid was
// scrolled; showing it again (F5, or coming back to it) frames that picture
// and scrolls there as soon as their cells are shown.

#include "catalog/file_list_box.h"
#include "catalog/picture_order.h"
#include "platform/ports.h"
#include "state/main_state.h"

#include <QHash>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace lvx {

class ShownFolder {
 public:
  ShownFolder(LoadState& state, ProcessLists& lists, FileListBox& fileList, IThumbGrid& grid, IStatusBar& status);

  // The folder the grid shows, with a trailing "/"; empty before the first load.
  const QString& folder() const { return folder_; }
  // True when `path` lies directly in the shown folder (letter case counts).
  bool holds(const QString& path) const;
  // False once the main window's close event released the lists.
  bool alive() const { return lists_.alive(); }

  // --- the folder load -------------------------------------------------------------
  // Starts showing `folder`: lists its pictures afresh, and the grid,
  // `FolderFiles`, `FolderBytes` and `FolderFileCount` start empty. Calls
  // `showing` first, so a watch of the folder starts before it is listed.
  void reset(const QString& folder);
  // `FolderFileCount` and `FilesText` from the file list.
  void countFiles();
  // The load reached a picture with a thumbnail: its cell and its entry, at
  // their sorted place (the end, unless a command showed other pictures
  // meanwhile or the order is by date taken). Without facts, the file list's.
  void add(const QString& path, const QString& thumbnailFile);
  void add(const QString& path, const QString& thumbnailFile, const PictureFacts& facts);
  void addBytes(std::int64_t bytes);
  // Counts the changes commands made to the lists (insertions, removals,
  // sorts), so that a load running around them can tell its position moved.
  std::uint64_t revision() const { return revision_; }
  // Counts the sorts: a load's walk starts again from the top after one.
  std::uint64_t sortRevision() const { return sortRevision_; }

  // --- commands ---------------------------------------------------------------------
  // A picture new in the folder: a file-list entry, a cell and an entry at the
  // sorted place; the byte total, the count and panels 1 and 2 follow.
  void insertSorted(const QString& path, const QString& thumbnailFile, std::int64_t bytes);
  // A shown picture's thumbnail was rebuilt: its cell shows `thumbnailFile`.
  // Found exactly, else ignoring letter case (the name's case changed on disk:
  // the entry takes the new spelling). Byte total and panel 2 follow; the
  // picture moves when the order puts it elsewhere now. False when the
  // picture has no cell.
  bool replace(const QString& path, const QString& thumbnailFile, std::int64_t oldBytes, std::int64_t newBytes);
  // A picture left the folder: its cell, its entries, its bytes; count and
  // panels 1 and 2 follow. True when it had a cell.
  bool remove(const QString& path, std::int64_t bytes);

  // --- order --------------------------------------------------------------------------
  const PictureOrder& order() const { return order_; }
  // Sorts the cells, `FolderFiles` and the file list anew, from what is known
  // of each picture (nothing is read again, but the date taken of a picture
  // catalogued by an older version). The frame stays on its picture and in view.
  void setOrder(const PictureOrder& order);
  // Reads a picture's date taken when the catalog did not know it (an older
  // record); the image layer's EXIF reader unless a test says otherwise.
  std::function<std::optional<std::int64_t>(const QString& path)> readTaken;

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
  // What the order compares for a shown picture (nullptr when it has no cell).
  const PictureFacts* factsOf(const QString& path) const;

  // --- around the load ------------------------------------------------------------------
  // A load holds the folder while it works on a picture: changes from
  // outside the commands (the folder watch) wait until it serves messages.
  class Hold {
   public:
    explicit Hold(ShownFolder& shown) : shown_(shown) { ++shown_.holds_; }
    ~Hold() { --shown_.holds_; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    ShownFolder& shown_;
  };
  // Lets go of a hold for a while (a load serving messages).
  class Release {
   public:
    explicit Release(ShownFolder& shown) : shown_(shown), held_(shown.holds_) { shown_.holds_ = 0; }
    ~Release() { shown_.holds_ += held_; }
    Release(const Release&) = delete;
    Release& operator=(const Release&) = delete;

   private:
    ShownFolder& shown_;
    int held_;
  };
  bool held() const { return holds_ > 0; }

  // Called at the start of reset() with the folder about to be shown.
  std::function<void(const QString& folder)> showing;
  // The remembered picture was framed again: preview it.
  std::function<void()> framedAgain;

 private:
  // Where the user left a folder.
  struct Place {
    QString framed;    // the framed picture, or empty
    QString topPath;   // the picture of the first row shown
    int offset = 0;    // pixels of that row above the top
  };
  static constexpr int kRememberedPlaces = 200;

  bool byName() const { return order_.key == SortKey::Name && !order_.reversed; }
  bool before(const QString& a, const PictureFacts& fa, const QString& b, const PictureFacts& fb) const;
  // The facts of an entry of `FolderFiles`, by its place in the list.
  const PictureFacts& factsAt(const QString& entry) const;
  // Puts an entry's facts beside `FolderFiles` (and in the by-path lookup).
  void keepFacts(int index, const QString& path, const PictureFacts& facts);
  // The place where a picture goes in the sorted `FolderFiles`.
  int sortedPlace(const QString& path, const PictureFacts& facts) const;
  void insertAt(int index, const QString& path, const QString& thumbnailFile, const PictureFacts& facts);
  void showCount();
  // A picture's facts as the file is now (stat), its date taken as known.
  PictureFacts factsNow(const QString& path, ListedFile* listed) const;
  // Reads the date taken when the order needs it and the catalog did not have it.
  void completeTaken(const QString& path, PictureFacts& facts) const;
  void rememberPlace();
  // Frames the remembered picture and scrolls to the remembered row as their cells arrive.
  void restorePlace();

  LoadState& state_;
  ProcessLists& lists_;
  FileListBox& fileList_;
  IThumbGrid& grid_;
  IStatusBar& status_;
  QString folder_;
  std::uint64_t revision_ = 0;
  std::uint64_t sortRevision_ = 0;
  PictureOrder order_;
  // What the order compares, one entry per cell (beside `FolderFiles`), and
  // by path while the order is not by name (a lookup must find a picture's
  // place from its facts). NOTE: no hash in the name order, the usual one:
  // a load of a large folder pays nothing for it.
  QList<PictureFacts> facts_;
  QHash<QString, PictureFacts> factsByPath_;
  int holds_ = 0;
  QHash<QString, Place> places_;
  QStringList placeOrder_;  // oldest first
  std::optional<Place> pending_;  // still to restore in the folder shown
};

}  // namespace lvx
