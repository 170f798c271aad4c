#include "gallery/file_copy.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lvx::gallery {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// In-kernel copy where the file system offers it, else through a buffer.
bool copyContents(int in, int out, off_t size) {
  off_t done = 0;
  while (done < size) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<std::size_t>(size - done), 0);
    if (n > 0) {
      done += n;
      continue;
    }
    if (n == 0) break;  // the file got shorter while we copied
    if (errno == EINTR) continue;
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return false;
    break;  // fall back to reading and writing from where we are
  }
  if (done >= size) {
    // A file that grew while we copied: take the rest too.
    char probe;
    if (::pread(in, &probe, 1, done) <= 0) return true;
  }
  if (::lseek(in, done, SEEK_SET) < 0 || ::lseek(out, done, SEEK_SET) < 0) return false;
  static thread_local char buffer[1 << 16];
  while (true) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (!writeAll(out, buffer, static_cast<std::size_t>(n))) return false;
  }
}

bool sameTime(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

bool copy(const QString& from, const QString& to, bool skipWhenCurrent) {
  const QByteArray src = QFile::encodeName(from);
  const QByteArray dst = QFile::encodeName(to);
  Fd in(::open(src.constData(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return false;
  struct stat s {};
  if (::fstat(in.get(), &s) != 0 || !S_ISREG(s.st_mode)) return false;
  struct stat d {};
  if (::stat(dst.constData(), &d) == 0) {
    if (d.st_dev == s.st_dev && d.st_ino == s.st_ino) return true;  // the same file
    if (skipWhenCurrent && S_ISREG(d.st_mode) && d.st_size == s.st_size && sameTime(d, s)) return true;
  }

  QByteArray temp = dst + ".lvx-XXXXXX";
  Fd out(::mkostemp(temp.data(), O_CLOEXEC));
  if (out.get() < 0) return false;
  bool ok = copyContents(in.get(), out.get(), s.st_size);
  if (ok) {
    ::fchmod(out.get(), s.st_mode & 0777);
    const struct timespec times[2] = {s.st_atim, s.st_mtim};
    ::futimens(out.get(), times);
    ok = ::close(out.release()) == 0;
  }
  if (ok) ok = ::rename(temp.constData(), dst.constData()) == 0;
  if (!ok) ::unlink(temp.constData());
  return ok;
}

}  // namespace

bool copyReplacing(const QString& from, const QString& to) { return copy(from, to, false); }

bool copyUnlessCurrent(const QString& from, const QString& to) { return copy(from, to, true); }

}  // namespace lvx::gallery
