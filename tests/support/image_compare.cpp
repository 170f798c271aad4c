/*
 * Compares decoded pictures in two ways. The exact way checks pixel by pixel after converting both
 * pictures to ARGB32. The rough way takes a mean per-channel difference after flattening each
 * picture onto white. The exact check stops at the first mismatch in row order; the rough one
 * covers only the area both pictures share.
 */
#include "support/image_compare.h"

#include <algorithm>
#include <cstdlib>

namespace lvx::test {
namespace {

QImage onWhite(const QImage& image) {
  QImage out(image.size(), QImage::Format_RGB32);
  out.fill(Qt::white);
  const QImage src = image.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < src.height(); ++y) {
    const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < src.width(); ++x) {
      const int a = qAlpha(in[x]);
      // Blends onto white by alpha: a red of 200 at alpha 128 gives (200*128 + 255*127)/255 = 227.
      auto mix = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
      row[x] = qRgb(mix(qRed(in[x])), mix(qGreen(in[x])), mix(qBlue(in[x])));
    }
  }
  return out;
}

}  // namespace

QString firstDifferingPixel(const QImage& actual, const QImage& expected, bool compareAlpha) {
  if (actual.size() != expected.size()) {
    return QStringLiteral("size %1 x %2 vs %3 x %4")
        .arg(actual.width())
        .arg(actual.height())
        .arg(expected.width())
        .arg(expected.height());
  }
  const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
  const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
  // Clearing the top byte leaves alpha out of the comparison when compareAlpha is false.
  const QRgb mask = compareAlpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
  for (int y = 0; y < a.height(); ++y) {
    const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* re = reinterpret_cast<const QRgb*>(e.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      if ((ra[x] & mask) != (re[x] & mask)) {
        return QStringLiteral("pixel (%1, %2): %3 vs %4")
            .arg(x)
            .arg(y)
            .arg(ra[x], 8, 16, QLatin1Char('0'))
            .arg(re[x], 8, 16, QLatin1Char('0'));
      }
    }
  }
  return {};
}

double meanChannelDifference(const QImage& a, const QImage& b) {
  const QImage wa = onWhite(a), wb = onWhite(b);
  const int w = std::min(wa.width(), wb.width()), h = std::min(wa.height(), wb.height());
  // An empty picture on either side counts as entirely different, the largest possible mean.
  if (w <= 0 || h <= 0) return 255.0;
  double total = 0;
  for (int y = 0; y < h; ++y) {
    const auto* ra = reinterpret_cast<const QRgb*>(wa.constScanLine(y));
    const auto* rb = reinterpret_cast<const QRgb*>(wb.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      total += std::abs(qRed(ra[x]) - qRed(rb[x])) + std::abs(qGreen(ra[x]) - qGreen(rb[x])) +
               std::abs(qBlue(ra[x]) - qBlue(rb[x]));
    }
  }
  // Divides by three channels per pixel: a 2 x 1 area with one channel off by 6 gives 6/6 = 1.0.
  return total / (3.0 * w * h);
}

}  // namespace lvx::test
