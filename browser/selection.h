#pragma once
// What the main window does when the user selects, hovers or paints a cell of
// the thumbnail grid: preview, status bar path and the file name under the cell.

#include "catalog/shown_folder.h"
#include "platform/settings/settings_store.h"
#include "platform/image/work_image.h"
#include "state/main_state.h"

#include <QFont>
#include <QFontMetrics>
#include <QPoint>
#include <QRect>

class QPainter;

namespace lvx {

// A cell's file name as it is written under the picture: shortened in the
// middle ("PXL_2023…2960.jpg") to the cell's width, centred in the cell (both
// widths halved with truncation before subtracting), one pixel into the band
// under the picture. The text never leaves the cell, so names never overlap.
struct CellLabel {
  QString text;
  QRect rect;  // where the text is written, inside the cell
};
CellLabel cellLabel(const QString& name, const QFontMetrics& metrics, const QRect& cell, int bottomGap);
// The font of the names: "Arial Narrow" (or the desktop's metric twin), 8 points.
QFont cellLabelFont();

class SelectionPreview {
 public:
  SelectionPreview(const ShownFolder& shown, const IThumbGrid& grid, IImageView& preview, IStatusBar& status,
                   const settings::SettingsStore& settings, const ScanState& state);

  // A cell was selected: preview it (JPEGs at the strongest reduction that
  // still covers the preview) and show its path in status panel 3.
  void imageSelect(int index);
  // Draws the file name of cell `index` under its picture.
  void imageDraw(int index, int left, int top, QPainter& painter);
  // The tooltip of cell `index`: the picture's whole file name.
  QString imageHint(int index) const;
  // The mouse moved over the grid: show the hovered picture's path.
  void mouseMove(int x, int y);

  // The preview's own image reader (tests look at its last decode).
  const image::WorkImage& previewReader() const { return reader_; }

 private:
  const ShownFolder& shown_;
  const IThumbGrid& grid_;
  IImageView& preview_;
  IStatusBar& status_;
  const settings::SettingsStore& settings_;
  const ScanState& state_;
  image::WorkImage reader_;
};

}  // namespace lvx
