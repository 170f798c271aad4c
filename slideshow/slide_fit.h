#pragma once
// How a slide fits the screen: the stretch rule of `ResizePicture` and where
// the display surface draws a picture.

#include <QRect>
#include <QSize>

namespace lvx::slideshow {

// A picture at least as wide as the screen is stretched to the whole screen,
// proportions and height aside; a narrower one is drawn at its own size.
constexpr bool stretchesToScreen(int pictureWidth, int screenWidth) { return pictureWidth >= screenWidth; }

// The display surface's settings after `ResizePicture(height, width)`. The
// surface always fills the show window, so only `stretch` shows.
struct SurfaceFit {
  int width = 0;
  int height = 0;
  bool autoSize = false;
  bool stretch = false;
};
SurfaceFit fitSurface(int height, int width, QSize screen);

// Where a picture lands on a surface: the whole surface when stretched, else
// centred at ((surface - picture) / 2), halves truncated toward zero, so a
// picture taller than the surface loses equal parts at top and bottom.
QRect slideRect(QSize picture, bool stretch, QSize surface);

// The size a picture with this header is decoded to for the show: JPEG at the
// smallest DCT scale still covering the screen (both sides) when it is
// stretched, anything else and narrower pictures at full size.
int jpegDenominatorFor(int pictureWidth, int pictureHeight, QSize screen);

}  // namespace lvx::slideshow
