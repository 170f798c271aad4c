#pragma once
// The Resize dialog: the picture's size, the new width and height, the fit
// and the size table's entries.

#include "viewer/viewer_ports.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lvx::viewer {

class TForm6 : public QDialog {
  Q_OBJECT
 public:
  static constexpr char kCaption[] = "Resize Image";

  // Made for a picture of `picture` size (FormCreate): "Current Size" shows
  // it and the two edits start with its width and height.
  explicit TForm6(QSize picture, QWidget* parent = nullptr);

  QLabel* Label1;           // the title "Resize Image"
  QLabel* JfLabel2;         // Current Size
  QLineEdit* JfEdit1;       // New Width
  QLineEdit* JfEdit2;       // New Height
  QComboBox* JfComboBox2;   // Aspect Fit
  QComboBox* JfComboBox1;   // New Size
  QPushButton* JfBitBtn2;   // Ok
  QPushButton* JfBitBtn1;   // Cancel

  // Typing a width or a height makes the size "Custom".
  void JfEdit1Change();
  void JfEdit2Change();

 protected:
  void showEvent(QShowEvent* event) override;
};

// Shows TForm6 modally, centred on the viewer.
class ResizeDialog : public IResizeDialog {
 public:
  explicit ResizeDialog(QWidget* parent) : parent_(parent) {}
  ~ResizeDialog() override;
  void begin(QSize picture) override;
  std::optional<ResizeAnswer> ask(const QString& newSize, const QString& aspectFit) override;
  void end() override;
  // The dialog of the running command (null between commands).
  TForm6* form() const { return form_.get(); }

 private:
  QWidget* parent_;
  std::unique_ptr<TForm6> form_;
};

}  // namespace lvx::viewer
