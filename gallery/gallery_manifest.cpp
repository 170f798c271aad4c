/*
 * Keeps the set of paths, relative to the output folder, that gallery runs wrote, in a file in
 * that folder. `load` resets all state and reads the earlier set. `foreign` reports existing files
 * outside that set. `allow` and `mayWrite` grow the run's own sets. `allow` writes the file at
 * once, and `save` writes the earlier paths plus those actually written.
 */
#include "gallery/gallery_manifest.h"

#include "platform/fs.h"
#include "platform/image/atomic_file.h"

#include <QFile>

#include <algorithm>
#include <sys/stat.h>

namespace lvx::gallery {

namespace {

// Any entry counts, a dangling link or a folder too.
bool exists(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

}  // namespace

// Sorting gives the same bytes for the same set. Escaping is per UTF-8 byte, e.g. "a\b" becomes
// "a\\b". No byte of a multi-byte character equals a backslash or a line break.
QByteArray GalleryManifest::encode(const QSet<QString>& relativePaths) {
  QStringList sorted(relativePaths.begin(), relativePaths.end());
  std::sort(sorted.begin(), sorted.end());
  QByteArray out;
  for (const QString& path : sorted) {
    for (const char c : path.toUtf8()) {
      if (c == '\\')
        out += "\\\\";
      else if (c == '\n')
        out += "\\n";
      else
        out += c;
    }
    out += '\n';
  }
  return out;
}

// Empty lines are skipped. A backslash followed by "n" gives a line break, and followed by any
// other byte gives that byte; a backslash ending a line stays as it is.
QSet<QString> GalleryManifest::decode(const QByteArray& bytes) {
  QSet<QString> paths;
  for (const QByteArray& line : bytes.split('\n')) {
    if (line.isEmpty()) continue;
    QByteArray path;
    for (qsizetype i = 0; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        path += line[i + 1] == 'n' ? '\n' : line[i + 1];
        ++i;
      } else {
        path += line[i];
      }
    }
    paths.insert(QString::fromUtf8(path));
  }
  return paths;
}

void GalleryManifest::load(const QString& outputFolder) {
  folder_ = outputFolder;
  earlier_.clear();
  allowed_.clear();
  written_.clear();
  QFile f(folder_ + QLatin1String(kManifestName));
  if (f.open(QIODevice::ReadOnly)) earlier_ = decode(f.readAll());
}

QStringList GalleryManifest::foreign(const QStringList& paths) const {
  QStringList out;
  for (const QString& path : paths)
    if (!earlier_.contains(relative(path)) && exists(path)) out << relative(path);
  std::sort(out.begin(), out.end(), lessIgnoringCase);
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool GalleryManifest::allow(const QStringList& paths) {
  for (const QString& path : paths) allowed_.insert(relative(path));
  return write(earlier_ + allowed_);
}

bool GalleryManifest::mayWrite(const QString& path) {
  const QString r = relative(path);
  // A path that passes is added to `written_`, so asking again for the same path passes even once
  // the file exists.
  if (!allowed_.contains(r) && !earlier_.contains(r) && !written_.contains(r) && exists(path)) return false;
  written_.insert(r);
  return true;
}

bool GalleryManifest::save() const { return write(earlier_ + written_); }

bool GalleryManifest::write(const QSet<QString>& entries) const {
  // A missing folder is created. An empty folder, as before any `load`, gives false.
  if (folder_.isEmpty() || (!folderExists(folder_) && !forceDirectories(folder_))) return false;
  return static_cast<bool>(image::replaceFile(folder_ + QLatin1String(kManifestName), encode(entries), false));
}

}  // namespace lvx::gallery
