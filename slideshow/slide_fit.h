#pragma once
// How a slide fits the screen. Sizes are in device pixels, so that a picture
// shown at its own size puts one of its pixels on one pixel of the screen.

#include <QRect>
#include <QSize>

namespace lvx::slideshow {

// The size a picture is shown at: its own when it fits the screen; a picture
// larger than the screen in either direction is scaled down to fit inside it
// keeping its proportions (one side as long as the screen's, the other
// rounded, at least 1).
QSize shownSize(QSize picture, QSize screen);

// Where a picture of the size it is shown at lands: centred at
// ((surface - shown) / 2), halves truncated toward zero; black around it.
QRect slideRect(QSize shown, QSize surface);

// The JPEG DCT reduction (1, 2, 4 or 8) a picture with this header is decoded
// at for the show: the smallest scale still covering the size it is shown at.
int jpegDenominatorFor(int pictureWidth, int pictureHeight, QSize screen);

}  // namespace lvx::slideshow
