#include "browser/deletion.h"

#include "platform/fs.h"
#include "platform/settings/settings_keys.h"
#include "platform/trash.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace lvx {

GridKeys::GridKeys(ShownFolder& shown, catalog::CatalogTable& table, IDeleteWarning& warning, IPrompts& prompts,
                   SelectionPreview& selection, IImageView& preview, const settings::SettingsStore& settings)
    : shown_(shown),
      table_(table),
      warning_(warning),
      prompts_(prompts),
      selection_(selection),
      preview_(preview),
      settings_(settings) {}

namespace {

// Removes the picture from the disk, or moves it to the desktop's trash. A
// picture already gone counts as removed. False with the reason otherwise.
bool discardPicture(const QString& path, bool toTrash, QString* reason) {
  if (toTrash) return !fileExists(path) || moveToTrash(path, reason);
  if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT) return true;
  *reason = QString::fromLocal8Bit(std::strerror(errno));
  return false;
}

}  // namespace

void GridKeys::keyDown(int key) {
  if (key == kKeyDelete && shown_.selectedIndex() != -1) deleteSelected();
  if (key == kKeyEnter && openViewer) openViewer(shown_.selectedPath());
}

void GridKeys::deleteSelected() {
  // The picture framed when the key was pressed is the one the warning is about.
  const QString path = shown_.selectedPath();
  if (path.isEmpty()) return;
  const bool toTrash = settings::read(settings_, settings::keys::DeleteToTrash) == QLatin1String("T");
  if (!warning_.confirm(toTrash)) return;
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
  if (QString reason; !discardPicture(path, toTrash, &reason)) {
    const QString text = toTrash ? QStringLiteral("Could not move the file to the trash\n%1\n%2")
                                 : QStringLiteral("Could not delete the file\n%1\n%2");
    prompts_.showMessage(text.arg(path, reason));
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
