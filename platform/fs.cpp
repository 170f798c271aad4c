#include "platform/fs.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <dirent.h>
#include <fnmatch.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lvx {

int packedTime(const std::tm& t) { return t.tm_hour * 2048 + t.tm_min * 32 + t.tm_sec / 2; }

int packedDate(const std::tm& t) {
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
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  if (info) {
    info->size = st.st_size;
    info->attributes = st.st_mode;
    packTimestamp(st.st_mtime, &info->date, &info->time);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    info->name = path.mid(slash + 1);
  }
  return true;
}

bool fileExists(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool folderExists(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool forceDirectories(const QString& path) {
  if (path.isEmpty()) return false;
  if (folderExists(path)) return true;
  return QDir().mkpath(path);
}

PathParts splitPath(const QString& path) {
  PathParts parts;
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
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return QDir::currentPath() + QLatin1Char('/');
  const QString exe = QFile::decodeName(QByteArray(buf, static_cast<int>(n)));
  return exe.left(exe.lastIndexOf(QLatin1Char('/')) + 1);
}

bool lessIgnoringCase(const QString& a, const QString& b) {
  const int c = a.compare(b, Qt::CaseInsensitive);
  if (c != 0) return c < 0;
  return a < b;
}

std::vector<ListedFile> listFolder(const QString& folder, const QString& mask) {
  std::vector<ListedFile> out;
  std::vector<QByteArray> patterns;
  for (const QString& p : mask.split(QLatin1Char(';'), Qt::SkipEmptyParts))
    patterns.push_back(p.trimmed().toUtf8());

  const QByteArray dirName = QFile::encodeName(folder);
  const int dfd = ::open(dirName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return out;
  DIR* dir = ::fdopendir(dfd);
  if (!dir) {
    ::close(dfd);
    return out;
  }
  while (const dirent* e = ::readdir(dir)) {
    if (e->d_name[0] == '.') continue;  // hidden files, "." and ".."
    if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN && e->d_type != DT_LNK) continue;
    // Masks use "*" and "?" only and ignore letter case.
    const bool match = std::any_of(patterns.begin(), patterns.end(), [&](const QByteArray& p) {
      return ::fnmatch(p.constData(), e->d_name, FNM_CASEFOLD) == 0;
    });
    if (!match) continue;
    struct stat st {};
    if (::fstatat(dfd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
    out.push_back({QFile::decodeName(e->d_name), static_cast<std::int64_t>(st.st_size),
                   static_cast<std::int64_t>(st.st_mtime)});
  }
  ::closedir(dir);
  std::sort(out.begin(), out.end(),
            [](const ListedFile& a, const ListedFile& b) { return lessIgnoringCase(a.name, b.name); });
  return out;
}

bool isUnreadableName(const QString& folder, const QString& name) {
  return name.contains(QChar::ReplacementCharacter) && !fileExists(folder + name);
}

QString unreadableNamesText(const QStringList& names) {
  constexpr int kNamed = 10;
  QString text = QStringLiteral("These pictures are left out: their names are not valid UTF-8 text, "
                                "so they cannot be opened by name.");
  for (int i = 0; i < names.size() && i < kNamed; ++i) text += QLatin1Char('\n') + names[i];
  if (names.size() > kNamed) text += QStringLiteral("\n... and %1 more").arg(names.size() - kNamed);
  return text;
}

}  // namespace lvx
