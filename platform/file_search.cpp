#include "platform/file_search.h"

#include "platform/fs.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace lvx {

namespace {

QRegularExpression compilePattern(const QString& pattern) {
  // "*.*" is "every name" in the notation of masks, dot or no dot.
  const QString glob = pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern;
  return QRegularExpression(QRegularExpression::wildcardToRegularExpression(glob),
                            QRegularExpression::CaseInsensitiveOption);
}

struct Entry {
  QByteArray raw;  // the name as the file system holds it
  QString name;
  struct stat st {};
};

// The folder's entries in case-insensitive name order; empty when unreadable.
std::vector<Entry> readFolder(const QByteArray& folder) {
  std::vector<Entry> entries;
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return entries;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return entries;
  }
  while (const dirent* d = ::readdir(dir)) {
    const char* n = d->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    Entry e;
    e.raw = QByteArray(n);
    e.name = QFile::decodeName(e.raw);
    // Symbolic links are followed; a dangling one is reported as itself.
    if (::fstatat(fd, n, &e.st, 0) != 0 && ::fstatat(fd, n, &e.st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    entries.push_back(std::move(e));
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return lessIgnoringCase(a.name, b.name); });
  return entries;
}

}  // namespace

struct FileSearch::Walk {
  QRegularExpression pattern;
  std::set<std::pair<dev_t, ino_t>> visited;
};

FileSearch::FileSearch(IMessagePump& pump) : pump_(pump) {}

void FileSearch::setSearchFile(const QString& text) { searchFile_ = text.left(kMaxSearchFile); }

bool FileSearch::matches(const QString& pattern, const QString& name) {
  return compilePattern(pattern).match(name).hasMatch();
}

void FileSearch::Start() {
  Stop = false;
  FilesFound = 0;
  // Patterns cannot hold "/": the folder is everything up to the last one.
  const qsizetype slash = searchFile_.lastIndexOf(QLatin1Char('/'));
  const QString folder = searchFile_.left(slash + 1);
  const QStringList patterns = searchFile_.mid(slash + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
  // No folder at all: the current working folder, as a bare pattern means.
  const QByteArray root = folder.isEmpty() ? QByteArray("./") : QFile::encodeName(folder);
  for (const QString& p : patterns) {
    if (Stop) break;
    Walk w;
    w.pattern = compilePattern(p.trimmed());
    walk(w, root, folder);
  }
  if (OnFinish) OnFinish();
}

void FileSearch::walk(Walk& w, const QByteArray& folder, const QString& folderText) {
  struct stat self {};
  if (::stat(folder.constData(), &self) != 0) return;
  if (!w.visited.insert({self.st_dev, self.st_ino}).second) return;  // a link loop, or walked already

  const std::vector<Entry> entries = readFolder(folder);
  for (const Entry& e : entries) {
    if (Stop) return;
    if (w.pattern.match(e.name).hasMatch()) {
      SearchRecord info;
      info.name = e.name;
      info.isFolder = S_ISDIR(e.st.st_mode);
      info.size = info.isFolder ? 0 : static_cast<std::int64_t>(e.st.st_size);
      info.mtime = static_cast<std::int64_t>(e.st.st_mtime);
      info.attributes = static_cast<std::uint32_t>(e.st.st_mode);
      ++FilesFound;
      if (OnFileFind) OnFileFind(folderText, info);
    }
    pump_.processEvents();
  }
  if (!RecurseSubFolders) return;
  for (const Entry& e : entries) {
    if (Stop) return;
    if (!S_ISDIR(e.st.st_mode)) continue;
    walk(w, folder + e.raw + '/', folderText + e.name + QLatin1Char('/'));
  }
}

}  // namespace lvx
