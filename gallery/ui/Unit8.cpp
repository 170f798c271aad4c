/*
 * Shows a dialog holding one folder tree that starts on kInitialFolder. A caller may move the tree
 * with setFolder before exec and reads the choice with folder() afterwards. The dialog opens at
 * 320 by 400 and is resizable.
 */
#include "gallery/ui/Unit8.h"

#include "platform/widgets/folder_tree_view.h"

#include <QVBoxLayout>

namespace lvx::gallery {

TForm8::TForm8(QWidget* parent) : widgets::DialogFrame(QStringLiteral("Browse For Folder"), parent) {
  JamShellTree1 = new widgets::FolderTreeView(this);
  JamShellTree1->setObjectName(QStringLiteral("JamShellTree1"));
  body()->addWidget(JamShellTree1);
  resize(320, 400);
  setFolder(QString::fromLatin1(kInitialFolder));
  JamShellTree1->setFocus();
}

void TForm8::setFolder(const QString& folder) { JamShellTree1->selectFolder(folder); }

QString TForm8::folder() const { return JamShellTree1->selectedFolder(); }

}  // namespace lvx::gallery
