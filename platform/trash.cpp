#include "platform/trash.h"

#include "platform/data_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lvx {

namespace {

// The home trash, $XDG_DATA_HOME/Trash, made (private to the user) when missing.
// NOTE: QFile::moveToTrash of Qt 6.4 falls back to the working folder when
// it cannot make the home trash itself ($XDG_DATA_HOME missing), so it is
// made here first.
bool makeHomeTrash(QString* reason) {
  const QString trash = xdgDataHome() + QStringLiteral("Trash");
  const bool existed = QFileInfo(trash).isDir();
  if (!QDir().mkpath(trash + QStringLiteral("/files")) || !QDir().mkpath(trash + QStringLiteral("/info"))) {
    *reason = QStringLiteral("The trash folder %1 could not be made.").arg(trash);
    return false;
  }
  if (!existed) QFile::setPermissions(trash, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return true;
}

}  // namespace

bool moveToTrash(const QString& path, QString* reason) {
  if (!makeHomeTrash(reason)) return false;
  QFile file(path);
  if (!file.moveToTrash()) {
    *reason = file.errorString();
    return false;
  }
  // Anything but a place below a trash folder is not the trash: put it back.
  const QString placed = file.fileName();
  if (!QDir::isAbsolutePath(placed)) {
    QFile::rename(placed, path);
    QFile::remove(QStringLiteral("info/") + QFileInfo(placed).fileName() + QStringLiteral(".trashinfo"));
    *reason = QStringLiteral("No trash folder was found for it.");
    return false;
  }
  return true;
}

}  // namespace lvx
