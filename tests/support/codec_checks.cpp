/*
 * Reads fixture files whole and passes pixel comparisons to the shared comparer, turning
 * ignoreAlpha into its compare-alpha flag.
 */
#include "support/codec_checks.h"

#include "support/image_compare.h"

#include <QFile>

namespace lvx::test {

QByteArray readBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

QString pixelDifference(const QImage& actual, const QImage& expected, bool ignoreAlpha) {
  return firstDifferingPixel(actual, expected, !ignoreAlpha);
}

}  // namespace lvx::test
