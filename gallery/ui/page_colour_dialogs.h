#pragma once
// The two dialogs the page colours ask: a colour dialog that also gives the
// colour's HTML text, and the open dialog of the background picture.

#include "gallery/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace lvx::gallery {

class HtmlColorDialog : public IColorDialog {
 public:
  static constexpr char kTitle[] = "Select a Color";
  explicit HtmlColorDialog(QWidget* parent) : parent_(parent) {}
  std::optional<QColor> pick(const QColor& start) override;

 private:
  QPointer<QWidget> parent_;
};

class PictureFileDialog : public IPictureFileDialog {
 public:
  static constexpr char kTitle[] = "Page BackGround Image";
  explicit PictureFileDialog(QWidget* parent) : parent_(parent) {}
  std::optional<QString> open(const QString& folder, const QString& filter) override;

 private:
  QPointer<QWidget> parent_;
};

}  // namespace lvx::gallery
