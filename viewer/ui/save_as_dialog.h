#pragma once
// The viewer's Save As dialog: a file dialog with the Save As filter list, a
// small preview of the file under the cursor and the JPEG quality used when
// the name chosen is a JPEG file. It asks before replacing a file.

#include "viewer/viewer_ports.h"

#include <QFileDialog>

class QLabel;
class QSpinBox;

namespace lvx::viewer {

class SaveAsFileDialog : public QFileDialog {
  Q_OBJECT
 public:
  static constexpr QSize kPreviewSize{160, 120};

  explicit SaveAsFileDialog(QWidget* parent = nullptr);
  QSpinBox* quality() const { return quality_; }
  QLabel* preview() const { return preview_; }

 private:
  void showPreview(const QString& path);
  QSpinBox* quality_ = nullptr;
  QLabel* preview_ = nullptr;
};

class SaveAsDialog : public ISaveAsDialog {
 public:
  explicit SaveAsDialog(QWidget* parent) : parent_(parent) {}
  std::optional<SaveAsAnswer> ask(const QString& folder, const QString& fileName, int jpegQuality) override;

 private:
  QWidget* parent_;
};

// The main window's open dialog, with the picture filter list.
class OpenPictureDialog : public IOpenPictureDialog {
 public:
  explicit OpenPictureDialog(QWidget* parent) : parent_(parent) {}
  std::optional<QString> choose() override;

 private:
  QWidget* parent_;
};

}  // namespace lvx::viewer
