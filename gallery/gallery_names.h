#pragma once
// What the files of a gallery are called. The pages of every folder lie side
// by side in the output folder ("TripBeach0.htm"), and a picture's page and
// thumbnail take its base name, so two folders or two pictures can claim one
// name: "a/bc" and "ab/c" both have the key "abc", a subfolder "1" of "Trip"
// has the page "Trip10.htm" that page 10 of "Trip" has, "twin.jpg" and
// "twin.png" share "twin.htm". The one met later (in the order the run takes
// the pictures) then gets a distinct name with a "~2" suffix ("~3", ... when
// that is taken too); a name longer than a file name may be is cut at a
// character to fit. A gallery without such a clash keeps the plain names.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace lvx::gallery {

// The longest name of a folder entry, in bytes.
inline constexpr int kNameMax = 255;

// Whether `a` comes before `b` where a search of a folder tree reports them:
// a folder's own files first, in name order ignoring case, then each of its
// subfolders in that order, depth first.
bool searchOrderLess(const QString& a, const QString& b);

// `head` + `base` + `tail`, with `base` cut at a character so that the whole
// name takes at most kNameMax bytes.
QString fittedName(const QString& head, const QString& base, const QString& tail);

class GalleryNames {
 public:
  struct Folder {
    QString relative;  // below the output folder, ending with "/" (empty: the output folder)
    QString key;       // its pages are output folder + key + page number + ".htm"
    int pictures = 0;
    int pages = 1;
  };
  struct Picture {
    int folder = 0;     // index in folders()
    QString page;       // full path of the picture page
    QString thumbnail;  // full path of the thumbnail
  };

  GalleryNames() = default;
  // `pictures`: full paths below `outputFolder` (ending with "/"), in the
  // order the run takes them; `pageSize` pictures to an index page.
  GalleryNames(const QString& outputFolder, const QStringList& pictures, int pageSize,
               const QString& thumbnailExtension);

  const std::vector<Folder>& folders() const { return folders_; }
  // The names of picture number `i` of the list.
  const Picture& picture(qsizetype i) const { return pictures_[static_cast<std::size_t>(i)]; }
  const Folder& folderOf(qsizetype i) const { return folders_[static_cast<std::size_t>(picture(i).folder)]; }
  QString indexPage(const Folder& folder, int page) const;
  // Every page and thumbnail these names give: the directory page, the
  // index pages, the picture pages and the thumbnails.
  QStringList files() const;

 private:
  QString output_;
  std::vector<Folder> folders_;
  std::vector<Picture> pictures_;
  QSet<QString> taken_;
};

}  // namespace lvx::gallery
