#include "browser/file_commands.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace lvx {

namespace {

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
  return copyExclusiveThenUnlink(f.constData(), t.constData());
}

FileCommands::FileCommands(ShownFolder& shown, catalog::CatalogTable& table, ThumbnailBuilder& builder,
                           image::WorkImage& work, SelectionPreview& selection, Ports ports)
    : shown_(shown), table_(table), builder_(builder), work_(work), selection_(selection), ports_(ports) {}

void FileCommands::rename() {
  const QString oldPath = shown_.selectedPath();
  if (oldPath.isEmpty()) return;
  const PathParts parts = splitPath(oldPath);
  const auto to = ports_.renameDialog.ask(QStringLiteral("Current Dir: ") + ports_.tree.selectedFolder(),
                                          parts.name + parts.extension);
  if (!to) return;
  // A rename never moves the picture to another folder.
  if (to->isEmpty() || to->contains(QLatin1Char('/')) || to->contains(QLatin1Char('\\')) ||
      *to == QLatin1String(".") || *to == QLatin1String("..")) {
    ports_.prompts.showMessage(kCouldNotCreate);
    return;
  }
  const QString newPath = parts.folder() + *to;
  if (QFile::exists(newPath)) {
    ports_.prompts.showMessage(kTargetExists);
    return;
  }
  FileInfo info;
  const bool hadInfo = queryFileInfo(oldPath, &info);
  if (!renameNoReplace(oldPath, newPath)) {
    ports_.prompts.showMessage(errno == EEXIST ? kTargetExists : kCouldNotCreate);
    return;
  }

  // The old record goes, and with it its thumbnail file. A record that
  // differs only in letter case is the old one only when its file is gone.
  table_.setSmallCacheMode(true);
  if (table_.open()) {
    bool found = table_.locate(oldPath, catalog::LocateOptions::none());
    if (!found && table_.locate(oldPath, catalog::LocateOptions::ignoringCase()))
      found = !QFile::exists(table_.current().Filename);
    if (found) {
      const QString oldThumbnail = table_.current().Filestore;
      table_.edit();
      table_.deleteRecord();
      table_.flushBuffers();
      if (!oldThumbnail.isEmpty()) QFile::remove(oldThumbnail);
    }
    table_.close();
  }

  shown_.remove(oldPath, hadInfo ? info.size : 0);
  builder_.UpDateThumbNail(newPath);
  // The frame, the preview and the path in the status bar follow the picture
  // to its new name and place.
  if (shown_.select(newPath)) selection_.imageSelect(shown_.selectedIndex());
}

void FileCommands::newFolder() {
  const QString parent = ports_.tree.selectedFolder();
  if (parent.isEmpty()) return;
  QString reason;
  if (!ports_.tree.createDir(parent, QString(), true, &reason))
    ports_.prompts.showMessage(QStringLiteral("%1\n%2\n%3").arg(kCouldNotCreateFolder, parent, reason));
}

void FileCommands::copyToClipboard() {
  const QString path = shown_.selectedPath();
  if (path.isEmpty()) return;
  work_.setDefaultParams();  // full-size JPEG decoding, whatever thumbnail building left
  const image::Status loaded = work_.loadFromFile(path);
  if (!loaded.ok) {
    ports_.prompts.showError(loaded.error);
    return;
  }
  ports_.clipboard.setImage(work_.image());
}

void FileCommands::buildThumbnail() {
  const QString path = shown_.selectedPath();
  if (shown_.count() == 0 || path.isEmpty()) return;
  builder_.UpDateThumbNail(path);
}

void FileCommands::properties() { ports_.propertiesDialog.show(); }

void FileCommands::treeContextMenuSelect(const QString& verb, bool& execute) {
  execute = false;
  ports_.prompts.showMessage(verb);
}

}  // namespace lvx
