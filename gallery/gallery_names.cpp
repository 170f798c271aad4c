/*
 * Gives every file of a gallery its own path. The constructor groups the pictures by folder in the
 * order they are first met. It then gives each folder a key whose whole run of index pages is
 * still free. Last, it names each picture's page and thumbnail, in list order. All three passes
 * share `taken_`, which starts with the directory page, so the earlier claim keeps the plain name
 * and a later one tries "~2", "~3", and so on.
 */
#include "gallery/gallery_names.h"

#include "gallery/page_writers.h"
#include "platform/fs.h"

#include <QStringView>

#include <algorithm>

namespace lvx::gallery {

namespace {

QString folderPart(const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/')) + 1); }

// "" for the first candidate, then "~2", "~3", ...
QString suffix(int n) { return n <= 1 ? QString() : QStringLiteral("~%1").arg(n); }

int utf8Bytes(QStringView text) {
  int bytes = 0;
  // UTF-8 length per code point: "é" (U+00E9) counts 2 and a character above U+FFFF counts 4.
  for (const char32_t c : text.toUcs4()) bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
  return bytes;
}

}  // namespace

bool searchOrderLess(const QString& a, const QString& b) {
  qsizetype ia = 0, ib = 0;
  for (;;) {
    const qsizetype ea = a.indexOf(QLatin1Char('/'), ia);
    const qsizetype eb = b.indexOf(QLatin1Char('/'), ib);
    // The last part of a path is its file; a file comes before any subfolder.
    const bool fileA = ea < 0, fileB = eb < 0;
    if (fileA != fileB) return fileA;
    const QString partA = a.mid(ia, fileA ? -1 : ea - ia);
    const QString partB = b.mid(ib, fileB ? -1 : eb - ib);
    // Here both parts are files or both are folders. A different part, or the file level, decides
    // by name ignoring case; an equal folder part moves one level down.
    if (partA != partB || fileA) return lessIgnoringCase(partA, partB);
    ia = ea + 1;
    ib = eb + 1;
  }
}

QString fittedName(const QString& head, const QString& base, const QString& tail) {
  const int room = kNameMax - utf8Bytes(head) - utf8Bytes(tail);
  if (utf8Bytes(base) <= room) return head + base + tail;
  QString cut;
  int bytes = 0;
  for (const char32_t c : base.toUcs4()) {
    bytes += utf8Bytes(QString::fromUcs4(&c, 1));
    // A character that would pass the room is dropped whole, so the cut never splits a multi-byte
    // sequence. A negative room leaves `cut` empty.
    if (bytes > room) break;
    cut += QString::fromUcs4(&c, 1);
  }
  return head + cut + tail;
}

GalleryNames::GalleryNames(const QString& outputFolder, const QStringList& pictures, int pageSize,
                           const QString& thumbnailExtension)
    : output_(outputFolder) {
  // Sizes below 1 count as 1, which keeps the page division defined.
  pageSize = std::max(1, pageSize);
  taken_.insert(output_ + QLatin1String(kDirectoryPageName));

  // The folders in the order they are met, with their picture counts.
  QHash<QString, int> folderIndex;
  pictures_.reserve(static_cast<std::size_t>(pictures.size()));
  for (const QString& path : pictures) {
    const QString relative = folderPart(path).mid(output_.size());
    auto at = folderIndex.find(relative);
    if (at == folderIndex.end()) {
      at = folderIndex.insert(relative, static_cast<int>(folders_.size()));
      folders_.push_back({relative, QString(), 0, 1});
    }
    ++folders_[static_cast<std::size_t>(*at)].pictures;
    pictures_.push_back({*at, QString(), QString()});
  }

  // Each folder's key, such that none of its index pages is another's.
  for (Folder& f : folders_) {
    // Rounds up: 12 pictures at size 5 give (12+4)/5 = 3 pages. A folder's page count is never
    // below 1.
    f.pages = std::max(1, (f.pictures + pageSize - 1) / pageSize);
    const QString base = folderKey(f.relative);
    const QString widest = QString::number(f.pages - 1) + QStringLiteral(".htm");
    for (int n = 1;; ++n) {
      // The longest page number is fitted along with the key and then chopped off again. With 3
      // pages, "2.htm" is fitted, so every page name stays within kNameMax.
      const QString key = fittedName(QString(), base, suffix(n) + widest).chopped(widest.size());
      bool free = true;
      // A key is taken only when each of its pages is free, so a clash on any one page moves the
      // folder to the next suffix.
      for (int p = 0; p < f.pages && free; ++p)
        free = !taken_.contains(output_ + key + QString::number(p) + QStringLiteral(".htm"));
      if (!free) continue;
      f.key = key;
      for (int p = 0; p < f.pages; ++p) taken_.insert(output_ + key + QString::number(p) + QStringLiteral(".htm"));
      break;
    }
  }

  // Each picture's page and thumbnail, in list order.
  auto claim = [this](const QString& folder, const QString& head, const QString& base, const QString& tail) {
    for (int n = 1;; ++n) {
      const QString path = folder + fittedName(head, base, suffix(n) + tail);
      if (taken_.contains(path)) continue;
      taken_.insert(path);
      return path;
    }
  };
  for (qsizetype i = 0; i < pictures.size(); ++i) {
    const QString folder = folderPart(pictures[i]);
    const QString base = splitPath(pictures[i]).name;
    Picture& p = pictures_[static_cast<std::size_t>(i)];
    p.page = claim(folder, QString(), base, QStringLiteral(".htm"));
    p.thumbnail = claim(folder + QLatin1String(kThumbnailFolder), QLatin1String(kThumbnailPrefix), base,
                        thumbnailExtension);
  }
}

QString GalleryNames::indexPage(const Folder& folder, int page) const {
  return output_ + folder.key + QString::number(page) + QStringLiteral(".htm");
}

QStringList GalleryNames::files() const { return QStringList(taken_.begin(), taken_.end()); }

}  // namespace lvx::gallery
