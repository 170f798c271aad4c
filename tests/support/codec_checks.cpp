#include "support/codec_checks.h"

#include <QFile>

namespace lvx::test {

QByteArray readBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

QString pixelDifference(const QImage& actual, const QImage& expected, bool ignoreAlpha) {
  if (actual.size() != expected.size())
    return QStringLiteral("size %1 x %2, expected %3 x %4")
        .arg(actual.width())
        .arg(actual.height())
        .arg(expected.width())
        .arg(expected.height());
  const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
  const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
  const QRgb mask = ignoreAlpha ? 0x00FFFFFFu : 0xFFFFFFFFu;
  for (int y = 0; y < a.height(); ++y) {
    const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* re = reinterpret_cast<const QRgb*>(e.constScanLine(y));
    for (int x = 0; x < a.width(); ++x) {
      if (((ra[x] ^ re[x]) & mask) != 0)
        return QStringLiteral("pixel (%1, %2) is %3, expected %4")
            .arg(x)
            .arg(y)
            .arg(ra[x], 8, 16, QLatin1Char('0'))
            .arg(re[x], 8, 16, QLatin1Char('0'));
    }
  }
  return {};
}

}  // namespace lvx::test
