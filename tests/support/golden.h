#pragma once
// Byte-exact comparison with a golden file under tests/data/. With the
// environment variable LVX_UPDATE_GOLDEN=1 the golden file is written from
// the actual bytes instead (and the comparison passes): the only way golden
// files are made or changed.

#include <QByteArray>
#include <QString>

namespace lvx::test {

// Empty when `actual` equals the golden file `relative` (below tests/data/);
// otherwise what differs: a missing file, or the first differing offset
// with the bytes around it on both sides.
QString compareWithGolden(const QByteArray& actual, const QString& relative);

// The first differing offset of two byte strings and a few bytes around it,
// or empty when they are equal.
QString firstDifference(const QByteArray& actual, const QByteArray& expected);

}  // namespace lvx::test
