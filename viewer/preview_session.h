#pragma once
// One showing of the colour-adjustment or effects dialog: the part of the
// picture it works on, a reduced copy of that part for the live preview, and
// the operation at full size when the user confirms.

#include "viewer/effects_ops.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

namespace lvx::viewer {

// The size the dialogs' reduced copy is made to fit: the size of each preview.
inline constexpr QSize kPreviewBox{320, 240};

// Why the dialogs do not open for the picture shown, in words for the user;
// empty when they do: a true-colour picture (more than 8 bits per pixel) of at
// least 2 pixels in width or height. A picture opened from a greyscale or
// palette file is shown in true colour, so it is adjusted like any other.
QString previewRefusal(const QImage& picture);

// The part the dialogs work on: the selection inside the picture, or the
// whole picture when there is no selection (or it lies outside the picture).
QRect workArea(const QImage& picture, const QRect& selection);

class PreviewSession {
 public:
  // `previewBox` is the size the reduced copy must fit in.
  PreviewSession(const QImage& picture, const QRect& selection, QSize previewBox);

  // The work area at full size, in picture coordinates.
  QRect area() const { return area_; }
  bool wholePicture() const { return area_ == picture_.rect(); }
  // The reduced copy of the work area (Format_RGBA8888) and its scale (<= 1).
  const QImage& original() const { return original_; }
  double factor() const { return factor_; }

  // The operation on the reduced copy, as the confirmed one would look reduced.
  QImage preview(const effects::Params& params) const;

  // The whole new picture, in the picture's format: the operation applied at
  // full size to the work area. A rotation of the whole picture may change
  // its size; a rotated selection stays inside its rectangle, centred, the
  // rest filled with silver. Null when the operation fails.
  QImage apply(const effects::Params& params, const effects::Progress& progress = {}) const;

 private:
  QImage picture_;
  QRect area_;
  QImage original_;
  double factor_ = 1.0;
};

}  // namespace lvx::viewer
