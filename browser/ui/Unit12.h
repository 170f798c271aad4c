#pragma once
// The warning shown before a picture is deleted.

#include "browser/dialogs.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace lvx {

class TForm12 : public QDialog {
  Q_OBJECT
 public:
  static constexpr char kDeleteText[] =
      "This operation will delete the file from the database and from your hard drive !";
  static constexpr char kTrashText[] =
      "This operation will delete the file from the database and move it to the trash !";

  // `toTrash`: the picture goes to the desktop's trash, and the message says so.
  explicit TForm12(QWidget* parent = nullptr, bool toTrash = false);
  QLabel* Label1;          // "Warning !"
  QLabel* Label2;          // the message
  QPushButton* JfButton1;  // "&Yes"
  QPushButton* JfButton2;  // "&No"
};

class DeleteWarning : public IDeleteWarning {
 public:
  explicit DeleteWarning(QWidget* parent) : parent_(parent) {}
  bool confirm(bool toTrash) override;

 private:
  QWidget* parent_;
};

}  // namespace lvx
