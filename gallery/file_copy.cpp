/*
 * Copies a regular file onto a destination path by writing a temporary file in the destination's
 * folder and renaming it over the target, so the target changes only after the whole copy
 * succeeds. `copy` opens the source without blocking, refuses anything but a regular file, and
 * returns ok with no work when the target is the same file or, on request, already matches in size
 * and modification time. `copyContents` moves the bytes and calls `between` between chunks. On
 * success, permission bits and times are set before the rename. On failure or abandonment the
 * temporary file is unlinked.
 */
#include "gallery/file_copy.h"

#include "platform/image/atomic_file.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace lvx::gallery {

namespace {

// Owns one descriptor and closes it at destruction unless `release` has handed it off; -1 means
// none.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Lets a caller close the descriptor itself and check the result, without the destructor closing
  // it a second time.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

CopyResult failed(int error) { return {false, false, QString::fromLocal8Bit(std::strerror(error))}; }
CopyResult failed(const char* why) { return {false, false, QString::fromLatin1(why)}; }

// Loops because `write` may take fewer bytes than asked, and retries on EINTR. Any other error
// returns false with errno left set.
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

enum class Copied { Done, Failed, Abandoned };

// Copies `in` from its start to `out` (both at offset 0), in-kernel where the
// file system offers it, else through a buffer; `between` runs after every
// `chunk` bytes while more follow. A file that grows meanwhile is copied
// whole.
Copied copyContents(int in, int out, off_t size, const BetweenChunks& between, std::int64_t chunk) {
  off_t done = 0;
  off_t sinceCall = 0;
  // Counts bytes since the last call of `between`. With a chunk of 8 MiB and 64 KiB reads,
  // `between` runs after every 128th read. With no `between` it always continues.
  auto pause = [&](ssize_t n) {
    sinceCall += n;
    if (!between || sinceCall < chunk) return true;
    sinceCall = 0;
    return between();
  };
  bool kernel = true;
  while (kernel && done < size) {
    // Capping each request at `chunk` gives `pause` a turn between chunks: for 20 MiB with 8 MiB
    // chunks the requests are 8, 8 and 4 MiB.
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(size - done, chunk));
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, want, 0);
    if (n > 0) {
      done += n;
      // No pause after the last piece, so `between` never runs when nothing follows.
      if (done < size && !pause(n)) return Copied::Abandoned;
      continue;
    }
    if (n == 0) break;  // the file got shorter while we copied
    if (errno == EINTR) continue;
    // These errors mean the in-kernel copy is not offered for this pair of files. The loop below
    // goes on from `done`; any other error fails the copy.
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) return Copied::Failed;
    kernel = false;  // read and write from where we are
  }
  if (done >= size) {
    // A file that grew while we copied: take the rest too.
    char probe;
    // Reading one byte past the expected size finds out whether the source grew. Nothing there
    // means the copy is complete.
    if (::pread(in, &probe, 1, done) <= 0) return Copied::Done;
  }
  // Both offsets are set to `done` explicitly, so the buffered loop resumes exactly where the
  // kernel copy stopped.
  if (::lseek(in, done, SEEK_SET) < 0 || ::lseek(out, done, SEEK_SET) < 0) return Copied::Failed;
  // 64 KiB per thread, kept off the stack and never shared between threads.
  static thread_local char buffer[1 << 16];
  while (true) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n == 0) return Copied::Done;
    if (n < 0) {
      if (errno == EINTR) continue;
      return Copied::Failed;
    }
    if (!writeAll(out, buffer, static_cast<std::size_t>(n))) return Copied::Failed;
    if (!pause(n)) return Copied::Abandoned;
  }
}

bool sameTime(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

CopyResult copy(const QString& from, const QString& to, bool skipWhenCurrent, const BetweenChunks& between,
                std::int64_t chunk) {
  const QByteArray src = QFile::encodeName(from);
  const QByteArray dst = QFile::encodeName(to);
  // NOTE: without O_NONBLOCK opening a named pipe waits for a writer forever.
  Fd in(::open(src.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (in.get() < 0) return failed(errno);
  struct stat s {};
  if (::fstat(in.get(), &s) != 0) return failed(errno);
  if (!S_ISREG(s.st_mode)) return failed("not a regular file");
  struct stat d {};
  if (::stat(dst.constData(), &d) == 0) {
    if (d.st_dev == s.st_dev && d.st_ino == s.st_ino) return {true, false, {}};  // the same file
    // The copy sets the target's modification time from the source, so an earlier copy of an
    // unchanged source matches here to the nanosecond.
    if (skipWhenCurrent && S_ISREG(d.st_mode) && d.st_size == s.st_size && sameTime(d, s)) return {true, false, {}};
  }

  const std::string target = dst.toStdString();
  const std::size_t slash = target.rfind('/');
  // "/out/a.jpg" gives folder "/out/" and name "a.jpg"; a path with no slash gives an empty folder
  // and the whole path as name.
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp;
  Fd out(image::createTemporary(folder, name, &temp));
  if (out.get() < 0) return failed(errno);
  // A chunk of zero or less is raised to 1.
  const Copied copied = copyContents(in.get(), out.get(), s.st_size, between, std::max<std::int64_t>(1, chunk));
  // errno is taken now, before later calls can change it; EIO stands in when it is 0.
  int error = copied == Copied::Failed ? (errno != 0 ? errno : EIO) : 0;
  if (copied == Copied::Done) {
    ::fchmod(out.get(), s.st_mode & 0777);
    const struct timespec times[2] = {s.st_atim, s.st_mtim};
    ::futimens(out.get(), times);
    // Closing can report a write error, so its result counts.
    if (::close(out.release()) != 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
  }
  if (copied == Copied::Done && error == 0) return {true, false, {}};
  ::unlink(temp.c_str());
  if (copied == Copied::Abandoned) return {false, true, QStringLiteral("cancelled")};
  return failed(error);
}

}  // namespace

CopyResult copyReplacing(const QString& from, const QString& to, const BetweenChunks& between,
                         std::int64_t chunkBytes) {
  return copy(from, to, false, between, chunkBytes);
}

bool copyUnlessCurrent(const QString& from, const QString& to) { return copy(from, to, true, {}, kCopyChunkBytes).ok; }

}  // namespace lvx::gallery
