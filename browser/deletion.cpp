#include "browser/deletion.h"

#include "platform/fs.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace lvx {

GridKeys::GridKeys(ShownFolder& shown, catalog::CatalogTable& table, IDeleteWarning& warning, IPrompts& prompts,
                   SelectionPreview& selection, IImageView& preview)
    : shown_(shown), table_(table), warning_(warning), prompts_(prompts), selection_(selection), preview_(preview) {}

void GridKeys::keyDown(int key) {
  if (key == kKeyDelete && shown_.selectedIndex() != -1) deleteSelected();
  if (key == kKeyEnter && openViewer) openViewer(shown_.selectedPath());
}

void GridKeys::deleteSelected() {
  // The picture framed when the key was pressed is the one the warning is about.
  const QString path = shown_.selectedPath();
  if (path.isEmpty()) return;
  if (!warning_.confirm()) return;
  if (!shown_.alive() || shown_.indexOf(path) < 0) return;  // gone while the warning was up

  table_.setSmallCacheMode(true);
  QString error;
  if (!table_.open(&error)) {
    prompts_.showError(error);
    return;
  }
  if (!table_.locate(path, catalog::LocateOptions::none())) return;  // no record: nothing is deleted

  FileInfo info;
  const bool exists = queryFileInfo(path, &info);
  // A picture that cannot be deleted stays, and so do its cell, lists, record
  // and thumbnail: reporting success here would lose track of it.
  if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT) {
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    prompts_.showMessage(QStringLiteral("Could not delete the file\n%1\n%2").arg(path, reason));
    return;
  }
  const QString thumbnail = table_.current().Filestore;
  if (!thumbnail.isEmpty()) QFile::remove(thumbnail);

  shown_.remove(path, exists ? info.size : 0);

  table_.edit();
  table_.deleteRecord();
  table_.close();

  preview_.clear();
  selection_.imageSelect(shown_.selectedIndex());
}

}  // namespace lvx
