#pragma once
// The File Properties dialog: four empty pages for now.

#include "browser/dialogs.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTabWidget;

namespace lvx {

class TForm19 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm19(QWidget* parent = nullptr);
  QLabel* Label1;
  QTabWidget* JfPageControl1;
  QPushButton* JfButton1;  // Ok
  QPushButton* JfButton2;  // Cancel
};

class PropertiesDialog : public IPropertiesDialog {
 public:
  explicit PropertiesDialog(QWidget* parent) : parent_(parent) {}
  void show() override;

 private:
  QWidget* parent_;
};

}  // namespace lvx
