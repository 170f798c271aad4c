#pragma once
// Collecting the pictures of a folder tree into the gallery list, through the
// main window's third file search (`FSearch3`) and its handler.

#include "platform/file_search.h"
#include "state/main_state.h"

#include <QString>

namespace lvx::gallery {

class GalleryCollector {
 public:
  // Hooks itself to the search's file event.
  GalleryCollector(FileSearch& FSearch3, ProcessLists& lists);

  // A picture of the gallery: a picture name of the image layer
  // (image::isPictureName), and a base name without
  // "background_" (letter case counts), so the gallery's own background
  // copies stay out.
  static bool isGalleryPicture(const QString& fileName);

  // The search's file event: appends the entry to the gallery list when it is
  // a gallery picture. Folders are passed over, and so are entries outside
  // the folder searched (a search text cut short can name another folder) or
  // inside the folder left out. A picture whose name is not UTF-8 (its text
  // names no file) is left out and noted in unreadableNames().
  void FSearch3FileFind(const QString& fullpath, const SearchRecord& info);

  // Clears the gallery list and fills it with the pictures of `folder`
  // (ending with "/") and its subfolders: each folder's own pictures in name
  // order, then its subfolders, depth first. Serves messages between entries;
  // a stop given meanwhile ends the search. Nothing is taken from the folder
  // `leaveOut` (ending with "/") and below it; when that is `folder` itself,
  // nothing is searched. Returns the number collected.
  int collect(const QString& folder, const QString& leaveOut = QString());

  // The pictures of the last collect left out for their names, full paths.
  const QStringList& unreadableNames() const { return unreadable_; }

  FileSearch& search() { return search_; }

 private:
  FileSearch& search_;
  ProcessLists& lists_;
  QString root_;
  QString leaveOut_;
  QStringList unreadable_;
};

}  // namespace lvx::gallery
