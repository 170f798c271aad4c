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
  bool isFolder = false;  // a folder, or a symbolic link to one
};

// The folder's entries in case-insensitive name order; empty when unreadable.
// NOTE: only entries whose type the listing leaves open (links, file systems
// without d_type) are looked up here: a search of a large tree by nine
// patterns would otherwise pay a stat per entry and pattern.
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
    if (d->d_type == DT_DIR) {
      e.isFolder = true;
    } else if (d->d_type == DT_LNK || d->d_type == DT_UNKNOWN) {
      // Symbolic links are followed; a dangling one is reported as itself.
      struct stat st {};
      if (::fstatat(fd, n, &st, 0) == 0)
        e.isFolder = S_ISDIR(st.st_mode);
      else if (::fstatat(fd, n, &st, AT_SYMLINK_NOFOLLOW) != 0)
        continue;  // gone meanwhile
    }
    entries.push_back(std::move(e));
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(),
            [](const Entry& a, const Entry& b) { return lessIgnoringCase(a.name, b.name); });
  return entries;
}

// What a search reports of a matching entry; false when it vanished meanwhile.
bool describe(const QByteArray& path, const Entry& e, SearchRecord* info) {
  struct stat st {};
  if (::stat(path.constData(), &st) != 0 && ::lstat(path.constData(), &st) != 0) return false;
  info->name = e.name;
  info->isFolder = e.isFolder;
  info->size = e.isFolder ? 0 : static_cast<std::int64_t>(st.st_size);
  info->mtime = static_cast<std::int64_t>(st.st_mtime);
  info->attributes = static_cast<std::uint32_t>(st.st_mode);
  return true;
}

// The first `max` characters, without leaving half of a surrogate pair behind.
QString leftCharacters(const QString& text, int max) {
  if (text.size() <= max) return text;
  int n = max;
  if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
  return text.left(n);
}

}  // namespace

struct FileSearch::Walk {
  QRegularExpression pattern;
  std::set<std::pair<dev_t, ino_t>> visited;
};

FileSearch::FileSearch(IMessagePump& pump) : pump_(pump) {}

void FileSearch::setSearchFile(const QString& text) { searchFile_ = leftCharacters(text, kMaxSearchFile); }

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
    SearchRecord info;
    if (w.pattern.match(e.name).hasMatch() && describe(folder + e.raw, e, &info)) {
      ++FilesFound;
      if (OnFileFind) OnFileFind(folderText, info);
    }
    pump_.processEvents();
  }
  if (!RecurseSubFolders) return;
  for (const Entry& e : entries) {
    if (Stop) return;
    if (!e.isFolder) continue;
    walk(w, folder + e.raw + '/', folderText + e.name + QLatin1Char('/'));
  }
}

}  // namespace lvx
