#include "platform/keep_aside.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace lvx {

namespace {

// Enough for years of damaged files; past it something else is wrong.
constexpr int kMaxBackups = 1000;

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

int renameat2NoReplace(const char* from, const char* to) {
#ifdef SYS_renameat2
  return static_cast<int>(::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE));
#else
  errno = ENOSYS;
  return -1;
#endif
}

// Copies into a file that must not exist yet (O_EXCL), then removes the old one.
bool copyExclusiveThenUnlink(const char* from, const char* to) {
  const int in = ::open(from, O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  ::fstat(in, &st);
  const int out = ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
  if (out < 0) {
    const int e = errno;
    ::close(in);
    errno = e;
    return false;
  }
  char buf[1 << 16];
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  const int e = errno;
  if (::fsync(out) != 0) ok = false;
  if (::close(out) != 0) ok = false;
  ::close(in);
  if (!ok) {
    ::unlink(to);  // never leave a partial copy behind
    errno = e ? e : EIO;
    return false;
  }
  return ::unlink(from) == 0 || errno == ENOENT;
}

}  // namespace

bool renameNoReplace(const QString& from, const QString& to) {
  const QByteArray f = QFile::encodeName(from);
  const QByteArray t = QFile::encodeName(to);
  if (renameat2NoReplace(f.constData(), t.constData()) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // File systems without renameat2: a hard link never replaces either.
  if (::link(f.constData(), t.constData()) == 0) {
    ::unlink(f.constData());
    return true;
  }
  if (errno == EEXIST) return false;
  struct stat st {};
  if (::lstat(f.constData(), &st) == 0 && S_ISDIR(st.st_mode)) {
    // A folder cannot be linked or copied this way: look, then rename. Only two
    // processes moving onto the same name at the same instant can race here.
    if (::lstat(t.constData(), &st) == 0) {
      errno = EEXIST;
      return false;
    }
    return ::rename(f.constData(), t.constData()) == 0;
  }
  return copyExclusiveThenUnlink(f.constData(), t.constData());
}

QString keepAside(const QString& path, QString* error) {
  for (int n = 0; n < kMaxBackups; ++n) {
    const QString target = n == 0 ? path + QStringLiteral(".bad") : path + QStringLiteral(".bad.%1").arg(n);
    if (renameNoReplace(path, target)) {
      if (error) error->clear();
      return target;
    }
    if (errno != EEXIST && errno != ENOTEMPTY) {
      if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
      return {};
    }
  }
  if (error) *error = QStringLiteral("too many earlier copies");
  return {};
}

}  // namespace lvx
