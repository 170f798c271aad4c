#pragma once
// The eight ways a picture can be turned and mirrored without resampling:
// rotations by quarter turns, and mirrors. They are the EXIF orientations'
// corrections: orientation n is set upright by the turn numbered n.

#include <QImage>
#include <QString>

namespace lvx::image {

enum class Turn : int {
  None = 1,              // as it is
  MirrorLeftRight = 2,   // each row reversed
  HalfTurn = 3,          // 180 degrees
  MirrorTopBottom = 4,   // rows in reverse order
  Transpose = 5,         // rows become columns: (x, y) -> (y, x)
  QuarterRight = 6,      // 90 degrees clockwise
  Transverse = 7,        // the other diagonal: (x, y) -> (h-1-y, w-1-x)
  QuarterLeft = 8,       // 90 degrees counter-clockwise
};

// The turn that sets a picture stored with EXIF orientation `orientation`
// upright (None for 1 and for values outside 1..8).
Turn uprightTurn(int orientation);

// `first`, then `second`, as one turn.
Turn then(Turn first, Turn second);

// Whether the turn swaps width and height.
bool swapsSides(Turn turn);

// `picture` turned; exact (every pixel moved, none computed).
QImage turned(const QImage& picture, Turn turn);

}  // namespace lvx::image
