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

FileCommands::FileCommands(BrowserContext& ctx, ThumbnailBuilder& builder, IRenameDialog& renameDialog,
                           IPropertiesDialog& propertiesDialog)
    : ctx_(ctx), builder_(builder), renameDialog_(renameDialog), propertiesDialog_(propertiesDialog) {}

void FileCommands::rename() {
  const int index = ctx_.grid.selectedImage();
  if (index < 0 || !ctx_.lists.alive() || index >= ctx_.lists.FolderFiles->size()) return;
  const QString oldPath = ctx_.lists.FolderFiles->at(index);
  const PathParts parts = splitPath(oldPath);
  const auto to = renameDialog_.ask(QStringLiteral("Current Dir: ") + ctx_.tree.selectedFolder(),
                                    parts.name + parts.extension);
  if (!to) return;
  // A rename never moves the picture to another folder.
  if (to->isEmpty() || to->contains(QLatin1Char('/')) || to->contains(QLatin1Char('\\')) ||
      *to == QLatin1String(".") || *to == QLatin1String("..")) {
    ctx_.prompts.showMessage(kCouldNotCreate);
    return;
  }
  const QString newPath = parts.folder() + *to;
  if (QFile::exists(newPath)) {
    ctx_.prompts.showMessage(kTargetExists);
    return;
  }
  FileInfo info;
  const bool hadInfo = queryFileInfo(oldPath, &info);
  if (!renameNoReplace(oldPath, newPath)) {
    ctx_.prompts.showMessage(errno == EEXIST ? kTargetExists : kCouldNotCreate);
    return;
  }

  // The old record goes, and with it its thumbnail file. A record that
  // differs only in letter case is the old one only when its file is gone.
  ctx_.table.setSmallCacheMode(true);
  if (ctx_.table.open()) {
    bool found = ctx_.table.locate(oldPath, catalog::LocateOptions::none());
    if (!found && ctx_.table.locate(oldPath, catalog::LocateOptions::ignoringCase()))
      found = !QFile::exists(ctx_.table.current().Filename);
    if (found) {
      const QString oldThumbnail = ctx_.table.current().Filestore;
      ctx_.table.edit();
      ctx_.table.deleteRecord();
      ctx_.table.flushBuffers();
      if (!oldThumbnail.isEmpty()) QFile::remove(oldThumbnail);
    }
    ctx_.table.close();
  }
  if (hadInfo) ctx_.state.FolderBytes -= static_cast<long double>(info.size);

  if (ctx_.lists.alive() && index < ctx_.lists.FolderFiles->size() && ctx_.lists.FolderFiles->at(index) == oldPath) {
    ctx_.lists.FolderFiles->removeAt(index);
    ctx_.grid.deleteImage(index);
    const QString oldName = parts.name + parts.extension;
    for (int i = 0; i < ctx_.fileList.count(); ++i) {
      if (ctx_.fileList.items[static_cast<std::size_t>(i)].name == oldName) {
        ctx_.fileList.removeAt(i);
        break;
      }
    }
  }
  builder_.UpDateThumbNail(newPath);
}

void FileCommands::newFolder() {
  const QString parent = ctx_.tree.selectedFolder();
  if (parent.isEmpty()) return;
  ctx_.tree.createDir(parent, QString(), true);
}

void FileCommands::copyToClipboard() {
  const int index = ctx_.grid.selectedImage();
  if (index < 0 || !ctx_.lists.alive() || index >= ctx_.lists.FolderFiles->size()) return;
  ctx_.work.setDefaultParams();  // full-size JPEG decoding, whatever thumbnail building left
  const image::Status loaded = ctx_.work.loadFromFile(ctx_.lists.FolderFiles->at(index));
  if (!loaded.ok) {
    ctx_.prompts.showError(loaded.error);
    return;
  }
  ctx_.clipboard.setImage(ctx_.work.image());
}

void FileCommands::buildThumbnail() {
  const int index = ctx_.grid.selectedImage();
  if (!ctx_.lists.alive() || ctx_.lists.FolderFiles->isEmpty() || index < 0 ||
      index >= ctx_.lists.FolderFiles->size())
    return;
  builder_.UpDateThumbNail(ctx_.lists.FolderFiles->at(index));
}

void FileCommands::properties() { propertiesDialog_.show(); }

void FileCommands::treeContextMenuSelect(const QString& verb, bool& execute) {
  execute = false;
  ctx_.prompts.showMessage(verb);
}

}  // namespace lvx
