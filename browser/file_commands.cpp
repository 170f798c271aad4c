#include "browser/file_commands.h"

#include "platform/image/interrupt.h"
#include "platform/keep_aside.h"
#include "platform/trash.h"

#include <QFile>

#include <cerrno>

namespace lvx {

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
    if (catalog::locateOwnRecord(table_, oldPath)) {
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

void FileCommands::newFolder() { newFolderIn(ports_.tree.selectedFolder()); }

void FileCommands::newFolderIn(const QString& parent) {
  if (parent.isEmpty()) return;
  QString reason;
  if (!ports_.tree.createDir(parent, QString(), true, &reason))
    ports_.prompts.showMessage(QStringLiteral("%1\n%2\n%3").arg(kCouldNotCreateFolder, parent, reason));
}

void FileCommands::copyToClipboard() {
  const QString path = shown_.selectedPath();
  if (path.isEmpty()) return;
  if (image::decodeServingMessages())
    return image::deferUntilDecodeEnds([this] {
      if (shown_.alive()) copyToClipboard();
    });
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

void FileCommands::treeContextMenuSelect(const QString& verb, const QString& folder, bool& execute) {
  if (verb == QLatin1String("open") || verb == QLatin1String("rename")) return;  // the tree does them
  execute = false;
  if (verb == QLatin1String("newfolder")) newFolderIn(folder);
  if (verb == QLatin1String("trash")) folderToTrash(folder);
}

void FileCommands::folderToTrash(const QString& folder) {
  QString path = folder;
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  if (path.isEmpty() || slash < 0 || path == QLatin1String("/")) return;
  const QString name = path.mid(slash + 1);
  if (!ports_.prompts.askYesNo(kTrashFolderQuestion.arg(name))) return;
  // The folder shown goes with it: its parent is shown instead, so the grid
  // does not hold pictures that are no longer there.
  const QString parent = slash == 0 ? QStringLiteral("/") : path.left(slash + 1);
  if (ports_.tree.selectedFolder().startsWith(path + QLatin1Char('/'))) ports_.tree.selectFolder(parent);
  QString reason;
  if (!moveToTrash(path, &reason))
    ports_.prompts.showMessage(QStringLiteral("Could not move the folder to the trash\n%1\n%2").arg(path, reason));
}

}  // namespace lvx
