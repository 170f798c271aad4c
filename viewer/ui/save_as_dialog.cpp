/*
 * A Save As file dialog that adds a JPEG quality box and a picture preview to Qt's own dialog,
 * plus an Open dialog with the picture filters. The constructor puts the extra widgets into the
 * dialog's grid, and every change of the current file calls showPreview to decode a small copy
 * into the preview label. ask builds a fresh dialog on each call, pre-fills folder, name and
 * quality, and returns the chosen path with the quality, or nothing when cancelled.
 */
#include "viewer/ui/save_as_dialog.h"

#include "platform/image/format.h"
#include "platform/image/work_image.h"
#include "viewer/file_filters.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace lvx::viewer {
namespace {

// Files above this size are not decoded for the preview.
constexpr qint64 kMaxPreviewBytes = 64LL << 20;

}  // namespace

SaveAsFileDialog::SaveAsFileDialog(QWidget* parent) : QFileDialog(parent) {
  setWindowTitle(QStringLiteral("Save As"));
  // Our own widgets go into the dialog, so it is Qt's and not the desktop's.
  setOption(QFileDialog::DontUseNativeDialog);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setNameFilters(viewer::nameFilters(saveAsFilter()));

  quality_ = new QSpinBox(this);
  quality_->setObjectName(QStringLiteral("JpegQuality"));
  quality_->setRange(0, 100);
  quality_->setToolTip(QStringLiteral("Quality of JPEG pictures (0 smallest file, 100 best picture)"));
  preview_ = new QLabel(this);
  preview_->setObjectName(QStringLiteral("Preview"));
  preview_->setFixedSize(kPreviewSize);
  preview_->setAlignment(Qt::AlignCenter);
  preview_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

  // The quality box gets a new row under Qt's rows, and the preview gets a new column on the right
  // spanning rows 0 to that row. If the layout is not a grid, neither widget is placed, but
  // quality() still works for ask.
  if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
    const int row = grid->rowCount();
    auto* label = new QLabel(QStringLiteral("JPEG &quality:"), this);
    label->setBuddy(quality_);
    auto* line = new QHBoxLayout;
    line->addWidget(quality_);
    line->addStretch();
    grid->addWidget(label, row, 0);
    grid->addLayout(line, row, 1);
    grid->addWidget(preview_, 0, grid->columnCount(), row, 1, Qt::AlignTop);
  }
  connect(this, &QFileDialog::currentChanged, this, &SaveAsFileDialog::showPreview);
}

void SaveAsFileDialog::showPreview(const QString& path) {
  // Cleared first, so a folder, an oversized file or a failed decode leaves the preview empty
  // rather than showing the previous file.
  preview_->clear();
  const QFileInfo info(path);
  if (!info.isFile() || info.size() > kMaxPreviewBytes) return;
  // The extension is taken with its dot, from the last '.' in the path.
  const image::Format format = image::formatForExtension(QStringView(path).mid(path.lastIndexOf('.')));
  // Metafiles are drawn by a helper process: not for a preview.
  if (format == image::Format::Unknown || format == image::Format::Wmf || format == image::Format::Emf) return;
  image::WorkImage reader;
  reader.setJpegScale(image::JpegScale::Auto);
  // Asks the reader for a copy near the preview size instead of a full-size decode.
  reader.setRequestedSize(kPreviewSize.width(), kPreviewSize.height());
  if (!reader.loadFromFile(path)) return;
  // 4 pixels smaller (156 x 116) so the picture stays inside the sunken frame.
  preview_->setPixmap(QPixmap::fromImage(
      reader.image().scaled(kPreviewSize - QSize(4, 4), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

std::optional<SaveAsAnswer> SaveAsDialog::ask(const QString& folder, const QString& fileName, int jpegQuality) {
  SaveAsFileDialog dialog(parent_);
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  dialog.selectFile(fileName);
  dialog.quality()->setValue(jpegQuality);
  // Cancel, or an accept with no file selected, gives nullopt, so callers never receive an empty
  // path.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return SaveAsAnswer{dialog.selectedFiles().first(), dialog.quality()->value()};
}

std::optional<QString> OpenPictureDialog::choose() {
  QFileDialog dialog(parent_, QStringLiteral("Open"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Only a file that already exists can be accepted.
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(viewer::nameFilters(openFilter()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

}  // namespace lvx::viewer
