#pragma once
// The folder tree: the machine's folders from "/" down (folders only, hidden
// ones left out). A change of the current folder raises selectionChanging()
// then selectionChanged(); handlers of those may run a long folder load that
// serves messages, inside which the user may pick yet another folder.

#include "platform/ports.h"

#include <QTreeView>

class QFileSystemModel;

namespace lvx::widgets {

class FolderTreeView : public QTreeView, public IFolderTree {
  Q_OBJECT

 public:
  // The name a folder gets when createDir() is asked for an empty one.
  static constexpr char kNewFolderName[] = "New Folder";

  explicit FolderTreeView(QWidget* parent = nullptr);
  ~FolderTreeView() override;

  // --- IFolderTree -----------------------------------------------------------------
  // The current folder's path with a trailing "/", empty when none is current.
  QString selectedFolder() const override;
  // Expands to `path` and makes it current (raising the change signals when
  // it was not). A path the model does not know is handed over unchanged.
  void selectFolder(const QString& path) override;
  // mkdir -p parent/name (nothing on disk when it exists), reselects and
  // expands the parent, makes the child current and, with `edit`, starts
  // editing its label; an accepted edit renames the folder on disk.
  bool createDir(const QString& parent, const QString& name, bool edit, QString* error) override;

  QFileSystemModel* fileSystemModel() const { return model_; }
  // True while a folder's label is being edited in place.
  bool isEditingLabel() const { return state() == EditingState; }
  // The model index of a folder path (invalid when the model has none).
  QModelIndex indexOfPath(const QString& path) const;

  // The verbs the context menu offers, in menu order.
  static QStringList contextVerbs();

 signals:
  void selectionChanging();
  void selectionChanged();
  // The user picked a verb from the context menu of `folder` (its path with a
  // trailing "/"). The tree carries it out afterwards only when `*execute` is
  // still true: "open" makes the folder current, "rename" edits its label
  // (an accepted edit renames it on disk), "newfolder" makes a folder in it
  // and edits that one's label; "trash" is left to the owner.
  void contextMenuSelect(const QString& verb, const QString& folder, bool* execute);

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void keepCurrentSelected();
  // Folders leave the model: when the current folder (or one above it) is
  // among them, the nearest folder that stays becomes current.
  void foldersGoing(const QModelIndex& parent, int first, int last);
  // A label edit renamed a folder: when it is the current folder or holds
  // it, the current folder's path changed and the change signals are raised.
  void folderRenamed(const QString& parentPath, const QString& oldName, const QString& newName);
  void expandTo(const QModelIndex& index);
  void carryOut(const QString& verb, const QModelIndex& index);

  QFileSystemModel* model_;
  bool destroying_ = false;
  bool quietChange_ = false;  // a current change whose signals are raised later
};

}  // namespace lvx::widgets
