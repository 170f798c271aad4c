#include "platform/widgets/folder_tree_view.h"

#include "platform/fs.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMenu>
#include <QPalette>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace lvx::widgets {

namespace {

// Menu texts beside the verbs they report, each a command the tree or its
// owner carries out; a separator follows an entry marked `groupEnd`.
struct VerbEntry {
  const char* text;
  const char* verb;
  bool groupEnd;
};
constexpr VerbEntry kVerbs[] = {
    {"&Open", "open", true},
    {"&New Folder", "newfolder", false},
    {"Rena&me", "rename", true},
    {"Move to &Trash", "trash", false},
};

QString withoutTrailingSlash(QString path) {
  while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path;
}

}  // namespace

FolderTreeView::FolderTreeView(QWidget* parent) : QTreeView(parent), model_(new QFileSystemModel(this)) {
  model_->setFilter(QDir::Dirs | QDir::Drives | QDir::NoDotAndDotDot);  // no files, no hidden folders
  model_->setReadOnly(false);  // label edits rename folders
  model_->setRootPath(QStringLiteral("/"));
  connect(model_, &QFileSystemModel::fileRenamed, this, &FolderTreeView::folderRenamed);
  connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, &FolderTreeView::foldersGoing);
  setModel(model_);
  for (int c = 1; c < model_->columnCount(); ++c) hideColumn(c);
  header()->hide();
  setSortingEnabled(true);
  sortByColumn(0, Qt::AscendingOrder);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);  // only createDir() starts an edit
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setUniformRowHeights(true);
  setAnimated(false);

  // The selection stays as visible without the focus as with it.
  QPalette pal = palette();
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
    pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
  setPalette(pal);
}

FolderTreeView::~FolderTreeView() {
  // Children (the model, the selection model) go after this part of the object;
  // no change signal may reach handlers from there.
  destroying_ = true;
  if (selectionModel()) selectionModel()->disconnect(this);
  model_->disconnect(this);
}

QStringList FolderTreeView::contextVerbs() {
  QStringList verbs;
  for (const VerbEntry& v : kVerbs) verbs << QLatin1String(v.verb);
  return verbs;
}

QModelIndex FolderTreeView::indexOfPath(const QString& path) const {
  return model_->index(withoutTrailingSlash(path));
}

QString FolderTreeView::selectedFolder() const {
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return {};
  return withTrailingSlash(model_->filePath(current));
}

void FolderTreeView::expandTo(const QModelIndex& index) {
  for (QModelIndex p = index.parent(); p.isValid(); p = p.parent()) expand(p);
}

void FolderTreeView::selectFolder(const QString& path) {
  const QModelIndex index = indexOfPath(path);
  expandTo(index);
  selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  if (index.isValid()) scrollTo(index);
}

bool FolderTreeView::createDir(const QString& parent, const QString& name, bool edit, QString* error) {
  const QString childName = name.isEmpty() ? QString::fromLatin1(kNewFolderName) : name;
  const QString parentPath = withoutTrailingSlash(parent);
  const QString childPath = (parentPath == QLatin1String("/") ? QString() : parentPath) +
                            QLatin1Char('/') + childName;
  const QByteArray native = QFile::encodeName(childPath);
  if (::mkdir(native.constData(), 0777) != 0 && errno != EEXIST) {
    if (errno != ENOENT || !QDir().mkpath(childPath)) {
      if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
      return false;
    }
  }
  struct stat st {};
  if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    if (error) *error = QStringLiteral("A file of that name is in the way");
    return false;
  }

  selectFolder(parentPath);
  const QModelIndex parentIndex = indexOfPath(parentPath);
  if (parentIndex.isValid()) expand(parentIndex);

  const QModelIndex child = indexOfPath(childPath);
  if (!child.isValid()) return true;
  selectFolder(childPath);
  if (edit && currentIndex() == child) this->edit(child);
  return true;
}

void FolderTreeView::folderRenamed(const QString& parentPath, const QString& oldName, const QString& newName) {
  if (destroying_) return;
  const QString parent = withoutTrailingSlash(parentPath);
  const QString base = parent == QLatin1String("/") ? QString() : parent;
  const QString oldPath = base + QLatin1Char('/') + oldName + QLatin1Char('/');
  const QString newPath = base + QLatin1Char('/') + newName + QLatin1Char('/');
  const QString current = selectedFolder();
  // The folder shown (or one above it) has a new name: the current folder's
  // path changed, as after a new selection.
  if (!current.startsWith(oldPath) && !current.startsWith(newPath)) return;
  emit selectionChanging();
  emit selectionChanged();
}

void FolderTreeView::keepCurrentSelected() {
  const QModelIndex current = currentIndex();
  if (current.isValid() && !selectionModel()->isSelected(current))
    selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FolderTreeView::foldersGoing(const QModelIndex& parent, int first, int last) {
  if (destroying_) return;
  for (QModelIndex i = currentIndex(); i.isValid(); i = i.parent()) {
    if (i.parent() != parent || i.row() < first || i.row() > last) continue;
    // NOTE: left to itself, the selection model would make a sibling current.
    // The parent becomes current now, while the model removes the rows; the
    // change signals (and the load they run) follow from the message loop.
    quietChange_ = true;
    selectionModel()->setCurrentIndex(parent, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    quietChange_ = false;
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (destroying_) return;
          emit selectionChanging();
          emit selectionChanged();
        },
        Qt::QueuedConnection);
    return;
  }
}

void FolderTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTreeView::currentChanged(current, previous);
  if (destroying_) return;
  if (quietChange_) {
    keepCurrentSelected();
    return;
  }
  // The mouse press that moved the current row selects it only after this
  // returns; the handlers may run for seconds, so show the new folder now.
  keepCurrentSelected();
  emit selectionChanging();
  emit selectionChanged();
}

void FolderTreeView::mousePressEvent(QMouseEvent* event) {
  QTreeView::mousePressEvent(event);
  // A folder picked while a load ran inside this press is current now; the
  // press's own selection step must not leave the highlight on the old row.
  keepCurrentSelected();
}

void FolderTreeView::focusInEvent(QFocusEvent* event) {
  // An item view makes its first row current when it gains the focus with
  // nothing current; here that would load "/" behind the user's back. The
  // tree keeps "nothing selected" until a folder is picked.
  if (!currentIndex().isValid()) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    return;
  }
  QTreeView::focusInEvent(event);
}

void FolderTreeView::contextMenuEvent(QContextMenuEvent* event) {
  const QModelIndex index = indexAt(event->pos());
  if (!index.isValid()) return;
  QMenu menu(this);
  for (const VerbEntry& v : kVerbs) {
    QAction* action = menu.addAction(tr(v.text));
    action->setData(QLatin1String(v.verb));
    if (v.groupEnd) menu.addSeparator();
  }
  const QPersistentModelIndex target(index);
  QAction* picked = menu.exec(event->globalPos());
  if (!picked) return;
  const QString verb = picked->data().toString();
  const QString folder = withTrailingSlash(target.isValid() ? model_->filePath(target) : QString());
  bool execute = true;
  emit contextMenuSelect(verb, folder, &execute);
  if (execute && target.isValid()) carryOut(verb, target);
}

void FolderTreeView::carryOut(const QString& verb, const QModelIndex& index) {
  if (verb == QLatin1String("open")) {
    selectFolder(model_->filePath(index));
  } else if (verb == QLatin1String("rename")) {
    selectFolder(model_->filePath(index));
    if (currentIndex() == index) edit(index);
  } else if (verb == QLatin1String("newfolder")) {
    createDir(model_->filePath(index), QString(), true, nullptr);
  }
}

}  // namespace lvx::widgets
