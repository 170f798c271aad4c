#pragma once
// "Browse For Folder": the machine's folders (no files), to choose the
// gallery's output folder.

#include "platform/widgets/dialog_frame.h"

namespace lvx::widgets {
class FolderTreeView;
}

namespace lvx::gallery {

class TForm8 : public widgets::DialogFrame {
  Q_OBJECT

 public:
  // The folder the tree starts on when the wizard offers none.
  static constexpr char kInitialFolder[] = "/";

  explicit TForm8(QWidget* parent = nullptr);

  // Places the tree on a folder.
  void setFolder(const QString& folder);
  // The tree's folder, ending with "/" (empty when none).
  QString folder() const;

  widgets::FolderTreeView* JamShellTree1;
};

}  // namespace lvx::gallery
