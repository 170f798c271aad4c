#pragma once
// The Rename File dialog.

#include "browser/dialogs.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lvx {

class TForm2 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm2(QWidget* parent = nullptr);
  void setFolderLabel(const QString& text);
  void setFrom(const QString& name);
  QString to() const;

  QLabel* Label1;       // heading
  QLabel* Label2;       // current folder
  QLineEdit* Edit1;     // From:
  QLineEdit* Edit2;     // To:
  QPushButton* JfButton1;  // Cancel
  QPushButton* JfButton2;  // Ok
};

// Shows a fresh TForm2 modally, centred on its parent.
class RenameDialog : public IRenameDialog {
 public:
  explicit RenameDialog(QWidget* parent) : parent_(parent) {}
  std::optional<QString> ask(const QString& folderLabel, const QString& from) override;

 private:
  QWidget* parent_;
};

}  // namespace lvx
