#pragma once
// Comparing decoded pictures in tests: exactly (with the first differing
// pixel named) or roughly (mean absolute difference per channel).

#include <QImage>
#include <QString>

namespace lvx::test {

// Empty when both pictures have the same size and the same RGB values (and
// alpha when `compareAlpha`); otherwise what differs first, e.g.
// "pixel (3, 7): ff102030 vs ff102031".
QString firstDifferingPixel(const QImage& actual, const QImage& expected, bool compareAlpha = true);

// Mean absolute difference of the R, G and B channels (0..255) over the
// pictures' common area; alpha is composited onto white first.
double meanChannelDifference(const QImage& a, const QImage& b);

}  // namespace lvx::test
