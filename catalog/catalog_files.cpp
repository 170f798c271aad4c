#include "catalog/catalog_files.h"

#include "platform/fs.h"
#include "platform/keep_aside.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace lvx::catalog::files {

namespace {

constexpr char kLockName[] = ".Lumivex.lock";
constexpr char kCreationTempSuffix[] = ".new";
constexpr char kRunPrefix[] = ".Lumivex-";
constexpr char kRunSuffix[] = ".run";
constexpr int kLockWaitMs = 5000;
// A temporary file is written within milliseconds; one this old belongs to
// nobody. Another running copy of the program gets a far wider margin.
constexpr int kDeadTemporaryAgeS = 2;
constexpr int kDeadTemporaryAgeWithOthersS = 60;
// Written once the thumbnails were walked for leftovers of earlier versions.
constexpr char kSweptRecord[] = ".Lumivex.swept";
// Also the log and index of a half-built catalog.
constexpr const char* kDatabaseSuffixes[] = {"", "-wal", "-shm", "-journal"};

std::string native(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool isRunMarker(const char* name, pid_t* pid) {
  const std::size_t len = std::strlen(name);
  const std::size_t prefix = sizeof kRunPrefix - 1, suffix = sizeof kRunSuffix - 1;
  if (len <= prefix + suffix || std::strncmp(name, kRunPrefix, prefix) != 0 ||
      std::strcmp(name + len - suffix, kRunSuffix) != 0)
    return false;
  long value = 0;
  for (std::size_t i = prefix; i < len - suffix; ++i) {
    if (name[i] < '0' || name[i] > '9' || value > 1'000'000'000) return false;
    value = value * 10 + (name[i] - '0');
  }
  *pid = static_cast<pid_t>(value);
  return true;
}

bool isRunMarkerTemporary(const char* name) {
  const std::size_t len = std::strlen(name);
  const std::size_t prefix = sizeof kRunPrefix - 1;
  return len > prefix + 8 && std::strncmp(name, kRunPrefix, prefix) == 0 &&
         std::strcmp(name + len - 8, ".run.tmp") == 0;
}

bool olderThan(const struct stat& st, std::time_t cutoff) { return st.st_mtim.tv_sec < cutoff; }

// A leftover of the thumbnail writer: "." + "Thmb_…" + "." + random + ".tmp".
bool isThumbnailTemporary(const char* name) {
  const std::size_t len = std::strlen(name);
  return len > 10 && std::strncmp(name, ".Thmb_", 6) == 0 && std::strcmp(name + len - 4, ".tmp") == 0;
}

// Walks a thumbnail folder (never following links) and removes old leftovers.
void sweepThumbnailFolder(int dirFd, std::time_t cutoff, SessionStart* result, int depth) {
  DIR* dir = ::fdopendir(dirFd);
  if (!dir) {
    ::close(dirFd);
    return;
  }
  while (const dirent* e = ::readdir(dir)) {
    const char* name = e->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    const bool maybeFolder = e->d_type == DT_DIR || e->d_type == DT_UNKNOWN;
    if (!maybeFolder && !isThumbnailTemporary(name)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // Thumbnail folders mirror picture folders; this is deeper than any.
      if (depth >= 256) continue;
      const int sub = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) sweepThumbnailFolder(sub, cutoff, result, depth + 1);
    } else if (S_ISREG(st.st_mode) && isThumbnailTemporary(name)) {
      if (olderThan(st, cutoff) && ::unlinkat(::dirfd(dir), name, 0) == 0)
        ++result->removedTemporaries;
      else
        ++result->keptTemporaries;
    }
  }
  ::closedir(dir);
}

// This process's run markers, removed when the process ends normally.
struct Runs {
  std::mutex mutex;
  struct Marker {
    pid_t owner;
    int fd;
    std::string path;
    off_t size = 0;       // what the marker holds: notes of temporary files
    int temporaries = 0;  // noted and not yet ended
  };
  std::map<std::string, Marker> byFolder;
  ~Runs() {
    for (auto& [folder, m] : byFolder) {
      // A forked child that ends normally must not take its parent's marker.
      if (m.owner != ::getpid()) continue;
      ::unlink(m.path.c_str());
      ::close(m.fd);
    }
  }
};
Runs& runs() {
  static Runs r;
  return r;
}

// Creates and locks this run's marker; the lock is taken before the marker
// gets its visible name, so a visible marker that can be locked is dead.
bool markThisRun(const QString& folder) {
  Runs& r = runs();
  std::lock_guard<std::mutex> guard(r.mutex);
  const std::string key = native(folder);
  const auto it = r.byFolder.find(key);
  if (it != r.byFolder.end() && it->second.owner == ::getpid()) return true;
  const std::string name = native(folder) + kRunPrefix + std::to_string(::getpid()) + kRunSuffix;
  const std::string temp = name + ".tmp";
  const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::rename(temp.c_str(), name.c_str()) != 0) {
    ::unlink(temp.c_str());
    ::close(fd);
    return false;
  }
  r.byFolder[key] = {::getpid(), fd, name};
  return true;
}

// A note of the marker: "+" (made) or "-" (gone) and the path, percent-encoded
// so that it fits on one line.
constexpr std::size_t kMaxMarkerBytes = std::size_t(1) << 20;

void note(const std::string& folder, char what, const std::string& path) {
  Runs& r = runs();
  std::lock_guard<std::mutex> guard(r.mutex);
  const auto it = r.byFolder.find(folder);
  if (it == r.byFolder.end() || it->second.owner != ::getpid()) return;
  Runs::Marker& m = it->second;
  if (what == '-') {
    if (m.temporaries > 0) --m.temporaries;
    // Nothing left open: the notes can go.
    if (m.temporaries == 0 && ::ftruncate(m.fd, 0) == 0) {
      m.size = 0;
      return;
    }
  } else {
    ++m.temporaries;
  }
  const QByteArray line = what + QByteArray::fromStdString(path).toPercentEncoding("/") + '\n';
  if (std::size_t(m.size) + std::size_t(line.size()) > kMaxMarkerBytes) return;
  const ssize_t n = ::pwrite(m.fd, line.constData(), std::size_t(line.size()), m.size);
  if (n > 0) m.size += n;
}

// A temporary file of a save: hidden, ".tmp" at the end, an absolute path.
bool isSaveTemporary(const std::string& path) {
  if (path.empty() || path[0] != '/' || path.size() < 6) return false;
  const std::size_t slash = path.rfind('/');
  const std::string name = path.substr(slash + 1);
  return name.size() > 5 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0 &&
         path.find("/../") == std::string::npos;
}

// Removes what a dead run's marker says is still there.
void removeNotedTemporaries(int markerFd, SessionStart* result) {
  std::string text(kMaxMarkerBytes, '\0');
  const ssize_t n = ::pread(markerFd, text.data(), text.size(), 0);
  if (n <= 0) return;
  text.resize(static_cast<std::size_t>(n));
  std::map<std::string, int> open;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;  // a note cut short by the kill: its file was never made
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.size() < 2 || (line[0] != '+' && line[0] != '-')) continue;
    const std::string path = QByteArray::fromPercentEncoding(QByteArray::fromStdString(line.substr(1))).toStdString();
    open[path] += line[0] == '+' ? 1 : -1;
  }
  for (const auto& [path, count] : open) {
    if (count <= 0 || !isSaveTemporary(path)) continue;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
      ++result->removedTemporaries;
  }
}

}  // namespace

FileId fileIdOf(const QString& path) {
  struct stat st {};
  if (::stat(native(path).c_str(), &st) != 0) return {};
  return {st.st_dev, st.st_ino};
}

CreationLock::CreationLock(const QString& folder) {
  const std::string path = native(withTrailingSlash(folder)) + kLockName;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = QStringLiteral("the lock file %1 cannot be made: %2")
                 .arg(QFile::decodeName(path.c_str()), systemError(errno));
    return;
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > until) {
      error_ = errno == EWOULDBLOCK ? QStringLiteral("another copy of the program holds %1")
                                          .arg(QFile::decodeName(path.c_str()))
                                    : systemError(errno);
      ::close(fd_);
      fd_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

CreationLock::~CreationLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

QString creationTempPath(const QString& catalogPath) {
  const qsizetype slash = catalogPath.lastIndexOf(QLatin1Char('/'));
  return catalogPath.left(slash + 1) + QLatin1Char('.') + catalogPath.mid(slash + 1) +
         QLatin1String(kCreationTempSuffix);
}

QString setAsideCatalog(const QString& catalogPath, FileId expected, QString* error) {
  if (error) error->clear();
  struct stat st {};
  if (::lstat(native(catalogPath).c_str(), &st) != 0) return {};  // gone already
  if (expected.valid() && !(fileIdOf(catalogPath) == expected)) return {};  // replaced by another copy
  QString why;
  const QString kept = keepAside(catalogPath, &why);
  if (kept.isEmpty()) {
    if (error) *error = why;
    return {};
  }
  // The log goes with its catalog. Whatever cannot follow it must not be
  // replayed into the next catalog, so it is removed.
  const QString wal = catalogPath + QStringLiteral("-wal");
  if (QFile::exists(wal) && !renameNoReplace(wal, kept + QStringLiteral("-wal"))) QFile::remove(wal);
  QFile::remove(catalogPath + QStringLiteral("-shm"));
  QFile::remove(catalogPath + QStringLiteral("-journal"));
  return kept;
}

SessionStart beginSession(const QString& programFolder) {
  SessionStart result;
  const QString folder = withTrailingSlash(programFolder);
  if (folder.isEmpty() || !markThisRun(folder)) return result;  // a folder we cannot write: nothing of ours to clear

  // Other runs' markers: locked ones are running, the rest ended abruptly.
  const std::string dirName = native(folder);
  const std::time_t startedAt = std::time(nullptr);
  std::vector<std::pair<int, std::string>> dead;  // held locked until the sweep is done
  if (DIR* dir = ::opendir(dirName.c_str())) {
    while (const dirent* e = ::readdir(dir)) {
      pid_t pid = 0;
      if (isRunMarkerTemporary(e->d_name)) {
        // A marker whose run was killed before it got its name.
        struct stat st {};
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            olderThan(st, startedAt - kDeadTemporaryAgeWithOthersS))
          ::unlinkat(::dirfd(dir), e->d_name, 0);
        continue;
      }
      if (!isRunMarker(e->d_name, &pid) || pid == ::getpid()) continue;
      const std::string path = dirName + e->d_name;
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        dead.emplace_back(fd, path);
      } else {
        ++result.otherLiveRuns;
        ::close(fd);
      }
    }
    ::closedir(dir);
  }
  result.deadRuns = static_cast<int>(dead.size());
  for (const auto& [fd, path] : dead) removeNotedTemporaries(fd, &result);
  // Versions that marked no runs may have left temporaries too: the first
  // start that keeps this record walks the thumbnails once as after a kill.
  const std::string sweptRecord = dirName + kSweptRecord;
  struct stat recordStat {};
  const bool firstSweep = ::lstat(sweptRecord.c_str(), &recordStat) != 0;
  result.firstSweep = firstSweep;
  if (dead.empty() && !firstSweep) return result;

  const std::time_t cutoff =
      startedAt - (result.otherLiveRuns ? kDeadTemporaryAgeWithOthersS : kDeadTemporaryAgeS);
  const int thumbs = ::open((dirName + "ThumbNails").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (thumbs >= 0) sweepThumbnailFolder(thumbs, cutoff, &result, 0);

  // A catalog being built is only ever built under the creation lock.
  {
    const CreationLock lock(folder);
    if (lock.held()) {
      const QString catalog = folder + QStringLiteral("Lumivex.dat");
      for (const QString& base : {creationTempPath(catalog), catalog + QLatin1String(kCreationTempSuffix)}) {
        for (const char* suffix : kDatabaseSuffixes) {
          const std::string path = native(base + QLatin1String(suffix));
          struct stat st {};
          if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
            ++result.removedTemporaries;
        }
      }
    }
  }

  // A marker stays until every leftover of its run is gone, so a file kept
  // now for being too young is removed by a later start.
  for (auto& [fd, path] : dead) {
    if (result.keptTemporaries == 0) ::unlink(path.c_str());
    ::close(fd);
  }
  if (firstSweep && result.keptTemporaries == 0) {
    const int fd = ::open(sweptRecord.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0) ::close(fd);
  }
  return result;
}

RunTemporaryLog::RunTemporaryLog(const QString& programFolder) : folder_(native(withTrailingSlash(programFolder))) {}

void RunTemporaryLog::begin(const std::string& path) { note(folder_, '+', path); }

void RunTemporaryLog::end(const std::string& path) { note(folder_, '-', path); }

}  // namespace lvx::catalog::files
