#include "platform/keep_aside.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

namespace lvx {

namespace {

// Enough for years of damaged files; past it something else is wrong.
constexpr int kMaxBackups = 1000;

}  // namespace

bool renameNoReplace(const QString& from, const QString& to) {
  const QByteArray src = QFile::encodeName(from);
  const QByteArray dst = QFile::encodeName(to);
  if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // NOTE: a file system without the no-replace flag: check, then rename. Only
  // two processes moving the same damaged file at the same instant can race
  // here, and each of them then still keeps one copy.
  struct stat st {};
  if (::lstat(dst.constData(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(src.constData(), dst.constData()) == 0;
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
