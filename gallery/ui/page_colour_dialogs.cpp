#include "gallery/ui/page_colour_dialogs.h"

#include <QColorDialog>
#include <QFileDialog>

namespace lvx::gallery {

std::optional<QColor> HtmlColorDialog::pick(const QColor& start) {
  QColorDialog dialog(start, parent_);
  dialog.setWindowTitle(QString::fromLatin1(kTitle));
  // Our own dialog everywhere: its custom colours are always open, and it
  // behaves the same on every desktop.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.selectedColor();
}

std::optional<QString> PictureFileDialog::open(const QString& folder, const QString& filter) {
  QFileDialog dialog(parent_, QString::fromLatin1(kTitle), folder, filter);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

}  // namespace lvx::gallery
