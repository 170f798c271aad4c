#include "platform/image/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace lvx::image {
namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

Status failure(const QString& path, int error) {
  return Status::failure(QStringLiteral("Could not write %1: %2").arg(path, systemError(error)));
}

bool writeAll(int fd, const char* data, qsizetype size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= n;
  }
  return true;
}

// The longest name a folder entry may have, in bytes.
constexpr std::size_t kNameMax = 255;

}  // namespace

int createTemporary(const std::string& folder, const std::string& name, std::string* tempPath, TemporaryLog* log) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    const quint64 suffix = QRandomGenerator::global()->generate64();
    const std::string tail = "." + QByteArray::number(suffix, 36).toStdString() + ".tmp";
    const std::string head = name.substr(0, std::min(name.size(), kNameMax - 1 - tail.size()));
    *tempPath = folder + "." + head + tail;
    // Noted before it exists: a kill at any later moment leaves it findable.
    if (log) log->begin(*tempPath);
    const int fd = ::open(tempPath->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    const int error = errno;
    if (log) log->end(*tempPath);
    errno = error;
    if (error != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

Status replaceFile(const QString& path, const QByteArray& bytes, bool durable, TemporaryLog* log) {
  // A symbolic link is followed, so the file it names is replaced, not the link.
  QString target = path;
  struct stat st {};
  std::string targetPath = QFile::encodeName(target).toStdString();
  bool exists = ::lstat(targetPath.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    const QString resolved = QFileInfo(path).canonicalFilePath();
    if (!resolved.isEmpty()) {
      target = resolved;
      targetPath = QFile::encodeName(target).toStdString();
      exists = ::stat(targetPath.c_str(), &st) == 0;
    } else {
      exists = false;  // dangling link: it is replaced by the new file
    }
  }
  if (exists && S_ISDIR(st.st_mode)) return failure(path, EISDIR);
  // The rename would replace a file the user may not (or chose not to) write:
  // a read-only file is refused as a direct write to it would be, also for
  // root, who may write anything but should not overwrite what is marked
  // read-only without being asked.
  if (exists && S_ISREG(st.st_mode) && (::access(targetPath.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0))
    return failure(path, EACCES);

  const std::size_t slash = targetPath.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : targetPath.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? targetPath : targetPath.substr(slash + 1);

  std::string tempPath;
  const int fd = createTemporary(folder, name, &tempPath, log);
  if (fd < 0) return failure(path, errno);

  int error = 0;
  if (exists && S_ISREG(st.st_mode) && ::fchmod(fd, st.st_mode & 07777) != 0) error = errno;
  if (!error && !writeAll(fd, bytes.constData(), bytes.size())) error = errno;
  if (!error && durable && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && !error) error = errno;
  if (!error && ::rename(tempPath.c_str(), targetPath.c_str()) != 0) error = errno;
  if (error) {
    ::unlink(tempPath.c_str());
    if (log) log->end(tempPath);
    return failure(path, error);
  }
  if (log) log->end(tempPath);
  if (durable) {
    // The rename itself lives in the folder: flush it too. A folder that
    // cannot be opened for this does not undo the write.
    const int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
      ::fsync(dirFd);
      ::close(dirFd);
    }
  }
  return Status::success();
}

}  // namespace lvx::image
