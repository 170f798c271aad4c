#pragma once
// Turning a JPEG file without decoding it: libjpeg-turbo moves the DCT
// coefficients of every block (tjTransform), so no pixel changes value. When
// the picture's size is a whole number of blocks (MCUs) the transform is
// perfect; otherwise the partial blocks at the edges that would move inside
// the picture are trimmed off (a few pixels at most), since they cannot be
// moved losslessly.

#include "platform/image/outcome.h"
#include "platform/image/turn.h"

#include <QByteArray>
#include <QSize>

#include <cstdint>
#include <span>

namespace lvx::image::jpeg {

struct Transformed {
  // A JPEG file of the turned picture: SOI, the coding tables and the scans,
  // with no APPn or COM segment (the caller puts the metadata back).
  QByteArray bytes;
  QSize size;           // as stored in the new file
  bool trimmed = false;  // partial edge blocks were cut off
};

// The memory a transform may take (coefficients of the source and of the
// result, and the file): the ceiling of one decode.
std::int64_t transformBudget();

// Turns the stored pixels of `bytes` by `turn`. Refused: a file that is not
// a JPEG, a picture above the pixel cap, one whose coefficients would not fit
// the budget. A progressive file stays progressive.
Outcome<Transformed> transform(std::span<const std::uint8_t> bytes, Turn turn);

}  // namespace lvx::image::jpeg
