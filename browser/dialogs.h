#pragma once
// The modal dialogs the browser commands ask, as narrow interfaces: the windows
// implement them, tests answer them.

#include <QString>
#include <optional>

namespace lvx {

// The delete warning: true only when the user confirms with "&Yes". It says
// whether the picture goes to the trash or from the disk.
class IDeleteWarning {
 public:
  virtual ~IDeleteWarning() = default;
  virtual bool confirm(bool toTrash) = 0;
};

// The Rename File dialog: the "To:" text when it closes with "Ok".
class IRenameDialog {
 public:
  virtual ~IRenameDialog() = default;
  virtual std::optional<QString> ask(const QString& folderLabel, const QString& from) = 0;
};

// The File Properties dialog (modal; reads and writes nothing).
class IPropertiesDialog {
 public:
  virtual ~IPropertiesDialog() = default;
  virtual void show() = 0;
};

}  // namespace lvx
