#pragma once
// The colour-adjustment and effects preview dialogs, as the viewer asks them.
// The dialogs implement it; tests answer it.

#include <QImage>
#include <QRect>

#include <functional>
#include <optional>

namespace lvx::viewer {

// Which set of pages the dialog offers.
enum class PreviewSet {
  ColorAdjust,  // contrast, HSV, HSL, RGB, user filter, equalise, FFT
  Effects,      // bump map, lens, wave, morphology, rotate
};

class IPreviewDialogs {
 public:
  virtual ~IPreviewDialogs() = default;
  // Shows the dialog over `picture`, working on the part inside `selection`
  // (the whole picture when the selection is empty). It does not open for a
  // picture `previewRefusal` refuses. Returns the whole new picture when the
  // user confirms; nothing when cancelled or refused. `progress` receives
  // percentages while the chosen operation runs at full size.
  virtual std::optional<QImage> run(PreviewSet set, const QImage& picture, const QRect& selection,
                                    const std::function<void(int percent)>& progress) = 0;
};

}  // namespace lvx::viewer
