#include "browser/deletion.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace lvx {

GridKeys::GridKeys(BrowserContext& ctx, SelectionPreview& selection, IDeleteWarning& warning)
    : ctx_(ctx), selection_(selection), warning_(warning) {}

void GridKeys::keyDown(int key) {
  if (key == kKeyDelete && ctx_.grid.selectedImage() != -1) deleteSelected();
  if (key == kKeyEnter && openViewer) openViewer();
}

void GridKeys::deleteSelected() {
  if (!warning_.confirm()) return;
  if (!ctx_.lists.alive()) return;
  const int index = ctx_.grid.selectedImage();
  if (index < 0 || index >= ctx_.lists.FolderFiles->size()) return;
  const QString path = ctx_.lists.FolderFiles->at(index);

  ctx_.table.setSmallCacheMode(true);
  QString error;
  if (!ctx_.table.open(&error)) {
    ctx_.prompts.showError(error);
    return;
  }
  if (!ctx_.table.locate(path, catalog::LocateOptions::none())) return;  // no record: nothing is deleted

  FileInfo info;
  const bool exists = queryFileInfo(path, &info);
  // A picture that cannot be deleted stays, and so do its cell, lists, record
  // and thumbnail: reporting success here would lose track of it.
  if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    ctx_.prompts.showMessage(QStringLiteral("Could not delete the file\n%1\n%2").arg(path, reason));
    return;
  }
  if (exists) ctx_.state.FolderBytes -= static_cast<long double>(info.size);
  const QString thumbnail = ctx_.table.current().Filestore;
  if (!thumbnail.isEmpty()) QFile::remove(thumbnail);

  ctx_.lists.FolderFiles->removeAt(index);
  ctx_.grid.deleteImage(index);
  // The file list holds every listed picture, also one without a cell, so the
  // entry is found by name rather than by the cell's index.
  const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  int listIndex = -1;
  for (int i = 0; i < ctx_.fileList.count(); ++i) {
    if (ctx_.fileList.items[static_cast<std::size_t>(i)].name == name) {
      listIndex = i;
      break;
    }
  }
  ctx_.fileList.removeAt(listIndex >= 0 ? listIndex : index);
  ctx_.lists.FolderFileCount = ctx_.fileList.count();
  ctx_.state.FilesText = filesText(ctx_.fileList.count());
  ctx_.status.setPanelText(1, ctx_.state.FilesText);
  ctx_.status.setPanelText(2, megabytesText(ctx_.state.FolderBytes));

  ctx_.table.edit();
  ctx_.table.deleteRecord();
  ctx_.table.close();

  ctx_.preview.clear();
  selection_.imageSelect(ctx_.grid.selectedImage());
}

}  // namespace lvx
