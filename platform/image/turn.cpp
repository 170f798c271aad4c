#include "platform/image/turn.h"

#include <QTransform>

#include <array>

namespace lvx::image {
namespace {

// A turn as the 2 x 2 matrix it applies to coordinates taken from the
// picture's centre, x to the right and y downwards: {a, b, c, d} maps (x, y)
// to (a x + b y, c x + d y).
struct Matrix {
  int a, b, c, d;
  bool operator==(const Matrix&) const = default;
};

constexpr std::array<Matrix, 8> kMatrices{{
    {1, 0, 0, 1},    // None
    {-1, 0, 0, 1},   // MirrorLeftRight
    {-1, 0, 0, -1},  // HalfTurn
    {1, 0, 0, -1},   // MirrorTopBottom
    {0, 1, 1, 0},    // Transpose
    {0, -1, 1, 0},   // QuarterRight: (x, y) -> (-y, x)
    {0, -1, -1, 0},  // Transverse
    {0, 1, -1, 0},   // QuarterLeft: (x, y) -> (y, -x)
}};

Matrix matrixOf(Turn t) { return kMatrices[static_cast<std::size_t>(static_cast<int>(t) - 1)]; }

}  // namespace

Turn uprightTurn(int orientation) {
  return orientation >= 1 && orientation <= 8 ? static_cast<Turn>(orientation) : Turn::None;
}

Turn then(Turn first, Turn second) {
  const Matrix f = matrixOf(first);
  const Matrix s = matrixOf(second);
  // second x first
  const Matrix p{s.a * f.a + s.b * f.c, s.a * f.b + s.b * f.d, s.c * f.a + s.d * f.c, s.c * f.b + s.d * f.d};
  for (std::size_t i = 0; i < kMatrices.size(); ++i)
    if (kMatrices[i] == p) return static_cast<Turn>(static_cast<int>(i) + 1);
  return Turn::None;  // unreachable: the eight form a group
}

bool swapsSides(Turn turn) { return static_cast<int>(turn) >= 5; }

QImage turned(const QImage& picture, Turn turn) {
  if (picture.isNull()) return picture;
  // NOTE: QImage turns by multiples of 90 degrees by moving pixels (no
  // filtering); mirrors are copies in reverse order.
  const auto rotated = [&](int degrees) { return picture.transformed(QTransform().rotate(degrees)); };
  switch (turn) {
    case Turn::None: return picture;
    case Turn::MirrorLeftRight: return picture.mirrored(true, false);
    case Turn::HalfTurn: return rotated(180);
    case Turn::MirrorTopBottom: return picture.mirrored(false, true);
    case Turn::Transpose: return rotated(90).mirrored(true, false);
    case Turn::QuarterRight: return rotated(90);
    case Turn::Transverse: return rotated(90).mirrored(false, true);
    case Turn::QuarterLeft: return rotated(270);
  }
  return picture;
}

}  // namespace lvx::image
