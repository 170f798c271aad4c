#pragma once
// What the main window does when the user selects, hovers or paints a cell of
// the thumbnail grid: preview, status bar path and the file name under the cell.

#include "catalog/main_state.h"
#include "catalog/shown_folder.h"
#include "platform/settings/settings_store.h"
#include "platform/image/work_image.h"

#include <QPoint>

class QPainter;

namespace lvx {

// Where a cell's file name is written: centred by the stored thumbnail width
// (not the cell's current width), one pixel into the band under the picture.
// Both widths are halved with truncation before subtracting.
QPoint cellLabelPosition(int left, int top, int storedThumbWidth, int textWidth, int thumbHeight,
                         int bottomGap);

class SelectionPreview {
 public:
  SelectionPreview(const ShownFolder& shown, const IThumbGrid& grid, IImageView& preview, IStatusBar& status,
                   const settings::SettingsStore& settings, const MainState& state);

  // A cell was selected: preview it (JPEGs at the strongest reduction that
  // still covers the preview) and show its path in status panel 3.
  void imageSelect(int index);
  // Draws the file name of cell `index` under its picture.
  void imageDraw(int index, int left, int top, QPainter& painter);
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
  const MainState& state_;
  image::WorkImage reader_;
};

}  // namespace lvx
