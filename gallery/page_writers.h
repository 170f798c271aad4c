#pragma once
// The six writers of a gallery's pages: the directory page and its entries,
// the index pages with their navigation bars and thumbnail cells, and the
// picture pages. Upper-case HTML, CR LF line breaks, byte for byte the same on
// every run. Names are written through html_text.h; relative links use "/".
//
// Layout of a gallery below its output folder O (ending with "/"):
//   O + "Index.htm"                     the directory page
//   O + folder key + p + ".htm"         index page p (from 0) of a folder
//   picture folder + base name + ".htm" the picture page beside each picture
//   picture folder + "thmbimage/thmb_" + base name + ".jpg" or ".gif"
//   "background_" + the background's file name, in O and in picture folders
//
// The writers read the page colours, the background picture and the table
// settings from the store at every call and keep no state between calls.
// Each opens, writes and closes its file before it returns; false when the
// file could not be written. A page whose usual name another page or picture
// of the gallery has (see gallery_names.h) is named by the caller.

#include "platform/settings/settings_store.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>

namespace lvx::gallery {

inline constexpr char kDirectoryPageName[] = "Index.htm";
inline constexpr char kBackgroundPrefix[] = "background_";
inline constexpr char kThumbnailFolder[] = "thmbimage/";
inline constexpr char kThumbnailPrefix[] = "thmb_";

// A folder's path relative to the output folder ("Trip/Beach/", or empty for
// the output folder itself) gives its key ("TripBeach") and its display path
// ("Trip Beach ").
QString folderKey(const QString& relativeFolder);
QString displayPath(const QString& relativeFolder);
// "<bytes / 1024, truncated> KB".
QString sizeText(std::int64_t bytes);
// "<width>x<height>".
QString dimensionsText(int width, int height);
// The copy's name of a background picture: "background_" + its file name.
QString backgroundCopyName(const QString& backgroundPath);

class PageWriters {
 public:
  explicit PageWriters(const settings::SettingsStore& settings);

  // Creates the directory page.
  bool DirectoryPageOpen(const QString& path, const QString& title);
  // Appends a folder's entry, linking to its first index page.
  bool DirectoryPageAdd(const QString& path, const QString& folderKey, const QString& relativeFolder);
  // Creates the index pages of a folder of `pictureCount` pictures (at least
  // one page) in `outputFolder`, each with its navigation bar.
  bool NewWebPageOpen(const QString& folderKey, const QString& outputFolder, int pictureCount);
  // Appends the navigation bar: HOME and a link to each of the folder's pages.
  bool WebPageAddNav(const QString& path, const QString& folderKey, int pageCount);
  // Appends one thumbnail cell at `position` (0 .. Rows - 1) of its table row.
  // The cell links to `relativePage`, by default the picture's path with
  // ".htm" for its extension.
  bool WebPageAddObjects(const QString& path, const QString& relativePicture, const QString& relativeThumbnail,
                         const QString& fileName, const QString& dimensions, const QString& size, int position,
                         const QString& relativePage = QString());
  // Creates the picture's page beside it (at `pagePath`, by default its path
  // with ".htm" for its extension), and copies the background picture there
  // when one is set (the copy's result is not examined).
  bool CreatePictureWebPage(const QString& picturePath, const QString& fileName, const QString& dimensions,
                            const QString& size, const QString& pagePath = QString());

  // Asked before a page or a background copy is created: false keeps the
  // file as it is (the page's writer then fails, the copy is left out).
  void setGuard(std::function<bool(const QString& path)> mayWrite) { mayWrite_ = std::move(mayWrite); }

  // "<BODY ...>" from the present settings.
  QByteArray bodyTag() const;
  // The table settings, at least 1 each: Columns table rows of Rows cells.
  int columns() const;
  int rows() const;
  int pageSize() const { return columns() * rows(); }
  // "NONE" or the background picture's full path.
  QString backgroundImage() const;

 private:
  bool create(const QString& path, const QByteArray& bytes) const;

  const settings::SettingsStore& settings_;
  std::function<bool(const QString&)> mayWrite_;
};

}  // namespace lvx::gallery
