/*
 * Wraps POSIX stat and directory calls for the rest of the program: existence tests, file facts
 * with 16-bit packed date and time, path text helpers and a total case-insensitive order.
 * listFolder first reads the folder's names and keeps those that a NameMask accepts. It then stats
 * the kept names in up to four parallel shares, each sorted on its own, and merges the shares into
 * one list. listOne applies the same filters and facts to one name, so it agrees with a listing.
 */
#include "platform/fs.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <fnmatch.h>
#include <fcntl.h>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace lvx {

// Seconds are kept at two-second resolution. Example: 13:45:31 gives 13*2048 + 45*32 + 15 = 28079.
int packedTime(const std::tm& t) { return t.tm_hour * 2048 + t.tm_min * 32 + t.tm_sec / 2; }

int packedDate(const std::tm& t) {
  // Example: 15 March 2024 has tm_year 124 and tm_mon 2, giving 44*512 + 3*32 + 15 = 22639.
  return (t.tm_year + 1900 - 1980) * 512 + (t.tm_mon + 1) * 32 + t.tm_mday;
}

void packTimestamp(std::time_t when, int* packed_date, int* packed_time) {
  std::tm local{};
  localtime_r(&when, &local);
  if (packed_date) *packed_date = packedDate(local);
  if (packed_time) *packed_time = packedTime(local);
}

bool queryFileInfo(const QString& path, FileInfo* info) {
  struct stat st {};
  // stat follows symbolic links, and a folder succeeds here too.
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  if (info) {
    info->size = st.st_size;
    info->attributes = st.st_mode;
    packTimestamp(st.st_mtime, &info->date, &info->time);
    info->mtime = st.st_mtime;
    // With no "/" the index is -1, so the whole path becomes the name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    info->name = path.mid(slash + 1);
  }
  return true;
}

bool fileExists(const QString& path) {
  struct stat st {};
  // Because stat follows links, a link to a file counts as a file and a dangling link does not.
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool folderExists(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool forceDirectories(const QString& path) {
  if (path.isEmpty()) return false;
  // A file standing where the folder should be fails both this test and mkpath, so the result is
  // false.
  if (folderExists(path)) return true;
  return QDir().mkpath(path);
}

QString withTrailingSlash(QString folder) {
  if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
  return folder;
}

PathParts splitPath(const QString& path) {
  PathParts parts;
  // Example: "/a/b/pic.tar.gz" gives directory "/a/b/", name "pic.tar" and extension ".gz".
  // ".bashrc" gives an empty name and extension ".bashrc".
  const qsizetype first = path.indexOf(QLatin1Char('/'));
  const qsizetype last = path.lastIndexOf(QLatin1Char('/'));
  QString file;
  if (first >= 0) {
    parts.directory = path.mid(first, last - first + 1);
    file = path.mid(last + 1);
  } else {
    file = path;
  }
  const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
  if (dot >= 0) {
    parts.name = file.left(dot);
    parts.extension = file.mid(dot);
  } else {
    parts.name = file;
  }
  return parts;
}

QString executableFolder() {
  char buf[4096];
  // readlink does not add a terminating NUL, so n is used as the length. When /proc cannot be
  // read, the current folder is returned instead.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return QDir::currentPath() + QLatin1Char('/');
  const QString exe = QFile::decodeName(QByteArray(buf, static_cast<int>(n)));
  return exe.left(exe.lastIndexOf(QLatin1Char('/')) + 1);
}

bool lessIgnoringCase(const QString& a, const QString& b) {
  // Example: "a.jpg" and "A.jpg" compare equal ignoring case, and the exact comparison then puts
  // "A.jpg" first.
  const int c = a.compare(b, Qt::CaseInsensitive);
  if (c != 0) return c < 0;
  return a < b;
}

namespace {

// A folder mask's patterns. Patterns of the form "*.ext" are matched by the
// name's ending (a large folder is listed against a score of them); others
// through fnmatch. Both ignore letter case.
class NameMask {
 public:
  explicit NameMask(const QString& mask) {
    for (const QString& p : mask.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QByteArray pattern = p.trimmed().toUtf8();
      const QByteArray tail = pattern.mid(1);
      // Example: "*.JPG" is stored as the ending ".JPG", while "img?.png" goes to fnmatch. A bare
      // "*" leaves an empty ending, which matches every name.
      if (pattern.startsWith('*') && !tail.contains('*') && !tail.contains('?') && !tail.contains('['))
        endings_.push_back(tail);
      else
        patterns_.push_back(pattern);
    }
  }
  bool matches(const char* name) const {
    const std::size_t length = std::strlen(name);
    for (const QByteArray& e : endings_) {
      const auto n = static_cast<std::size_t>(e.size());
      // Compares the last n bytes, ignoring ASCII letter case.
      if (length >= n && ::strncasecmp(name + length - n, e.constData(), n) == 0) return true;
    }
    return std::any_of(patterns_.begin(), patterns_.end(),
                       [&](const QByteArray& p) { return ::fnmatch(p.constData(), name, FNM_CASEFOLD) == 0; });
  }

 private:
  std::vector<QByteArray> endings_;
  std::vector<QByteArray> patterns_;
};

ListedFile listed(const char* name, const struct stat& st) {
  ListedFile f;
  f.name = QFile::decodeName(name);
  f.size = static_cast<std::int64_t>(st.st_size);
  f.mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  // The nanoseconds let sameFileAs tell apart two writes made within the same second.
  f.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
  f.inode = static_cast<std::uint64_t>(st.st_ino);
  return f;
}

// Folders with fewer names than two of these are looked at on one core.
constexpr std::size_t kNamesPerShare = 2048;

}  // namespace

std::vector<ListedFile> listFolder(const QString& folder, const QString& mask) {
  std::vector<ListedFile> out;
  const NameMask names(mask);
  const QByteArray dirName = QFile::encodeName(folder);
  const int dfd = ::open(dirName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return out;
  DIR* dir = ::fdopendir(dfd);
  if (!dir) {
    ::close(dfd);
    return out;
  }
  std::vector<std::string> matching;
  while (const dirent* e = ::readdir(dir)) {
    // A leading dot covers hidden entries as well as "." and "..".
    if (e->d_name[0] == '.') continue;  // hidden files, "." and ".."
    // Links and entries of unknown type are kept here; the fstatat call below follows them and
    // keeps only ordinary files.
    if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN && e->d_type != DT_LNK) continue;
    if (!names.matches(e->d_name)) continue;
    matching.emplace_back(e->d_name);
  }

  // A large folder is looked at on several cores: each takes a share of the
  // names, reads their facts and sorts them; the shares are merged after.
  const auto byName = [](const ListedFile& a, const ListedFile& b) { return lessIgnoringCase(a.name, b.name); };
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  // Example: 10000 names on 8 cores gives 10000/2048 = 4 shares, while 3000 names gives 1. There
  // are never more than four shares.
  const std::size_t shares = std::clamp<std::size_t>(matching.size() / kNamesPerShare, 1, std::min<std::size_t>(cores, 4));
  std::vector<std::vector<ListedFile>> part(shares);
  const auto look = [&](std::size_t k) {
    // Example: 10000 names in 4 shares split as 0..2500, 2500..5000, 5000..7500 and 7500..10000.
    const std::size_t from = matching.size() * k / shares, to = matching.size() * (k + 1) / shares;
    part[k].reserve(to - from);
    for (std::size_t i = from; i < to; ++i) {
      struct stat st {};
      // Each thread writes only its own part[k]. The directory stays open until every helper has
      // joined, so dfd stays valid throughout.
      if (::fstatat(dfd, matching[i].c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
      part[k].push_back(listed(matching[i].c_str(), st));
    }
    std::sort(part[k].begin(), part[k].end(), byName);
  };
  std::vector<std::thread> helpers;
  for (std::size_t k = 1; k < shares; ++k) helpers.emplace_back(look, k);
  // The calling thread takes share 0 itself.
  look(0);
  for (std::thread& t : helpers) t.join();
  ::closedir(dir);

  out = std::move(part[0]);
  // Each merge requires both halves to be sorted, which look has already done for each share.
  for (std::size_t k = 1; k < shares; ++k) {
    const auto middle = static_cast<std::ptrdiff_t>(out.size());
    out.insert(out.end(), std::make_move_iterator(part[k].begin()), std::make_move_iterator(part[k].end()));
    std::inplace_merge(out.begin(), out.begin() + middle, out.end(), byName);
  }
  return out;
}

std::optional<ListedFile> listOne(const QString& folder, const QString& name, const QString& mask) {
  const QByteArray native = QFile::encodeName(name);
  // Empty names, hidden names and names holding "/" are rejected, matching what a listing would
  // skip.
  if (native.isEmpty() || native.startsWith('.') || native.contains('/')) return std::nullopt;
  if (!NameMask(mask).matches(native.constData())) return std::nullopt;
  struct stat st {};
  // stat follows links, as the listing's fstatat does with flags 0.
  if (::stat(QFile::encodeName(folder + name).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return listed(native.constData(), st);
}

bool isUnreadableName(const QString& folder, const QString& name) {
  // A replacement character in a name that does exist on disk is a real character, so only names
  // that are missing count as unreadable.
  return name.contains(QChar::ReplacementCharacter) && !fileExists(folder + name);
}

QString unreadableNamesText(const QStringList& names) {
  constexpr int kNamed = 10;
  QString text = QStringLiteral("These pictures are left out: their names are not valid UTF-8 text, "
                                "so they cannot be opened by name.");
  for (int i = 0; i < names.size() && i < kNamed; ++i) text += QLatin1Char('\n') + names[i];
  // Example: with 13 names, ten are listed, followed by "... and 3 more".
  if (names.size() > kNamed) text += QStringLiteral("\n... and %1 more").arg(names.size() - kNamed);
  return text;
}

}  // namespace lvx
