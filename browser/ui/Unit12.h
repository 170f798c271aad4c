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
  explicit TForm12(QWidget* parent = nullptr);
  QLabel* Label1;          // "Warning !"
  QLabel* Label2;          // the message
  QPushButton* JfButton1;  // "&Yes"
  QPushButton* JfButton2;  // "&No"
};

class DeleteWarning : public IDeleteWarning {
 public:
  explicit DeleteWarning(QWidget* parent) : parent_(parent) {}
  bool confirm() override;

 private:
  QWidget* parent_;
};

}  // namespace lvx
