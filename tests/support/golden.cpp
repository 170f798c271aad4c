/*
 * Compares bytes a test produced with a stored file below the fixtures folder, or writes that file
 * from them when updating is switched on by the environment. A mismatch is reported as its first
 * offset, with up to 24 bytes on each side, escaped.
 */
#include "support/golden.h"

#include "support/sandbox.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdlib>

namespace lvx::test {

namespace {

bool updating() {
  const char* v = std::getenv("LVX_UPDATE_GOLDEN");
  // Any non-empty value other than "0" switches updating on.
  return v != nullptr && *v != '\0' && QByteArray(v) != "0";
}

// Bytes shown escaped so that CR, LF and other control bytes are visible.
QString shown(const QByteArray& bytes, qsizetype from, qsizetype to) {
  QString out;
  // The window is clamped to the bytes: a difference at offset 10 gives a window that starts at 0.
  for (qsizetype i = std::max<qsizetype>(0, from); i < std::min(to, bytes.size()); ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == '\r')
      out += QStringLiteral("\\r");
    else if (c == '\n')
      out += QStringLiteral("\\n");
    else if (c < 0x20 || c >= 0x7F)
      out += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
    else
      out += QLatin1Char(static_cast<char>(c));
  }
  return out;
}

}  // namespace

QString firstDifference(const QByteArray& actual, const QByteArray& expected) {
  if (actual == expected) return {};
  qsizetype i = 0;
  const qsizetype n = std::min(actual.size(), expected.size());
  while (i < n && actual[i] == expected[i]) ++i;
  return QStringLiteral("first difference at offset %1 (actual %2 bytes, expected %3)\n  actual:   ...%4...\n"
                        "  expected: ...%5...")
      .arg(i)
      .arg(actual.size())
      .arg(expected.size())
      .arg(shown(actual, i - 24, i + 24), shown(expected, i - 24, i + 24));
}

QString compareWithGolden(const QByteArray& actual, const QString& relative) {
  const QString path = fixturesDir() + relative;
  if (updating()) {
    // Creates the golden file's folders first, so that a new fixture path can be written.
    QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QStringLiteral("cannot write ") + path;
    out.write(actual);
    return {};
  }
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly))
    return QStringLiteral("golden file %1 is missing (make it with LVX_UPDATE_GOLDEN=1)").arg(path);
  const QString diff = firstDifference(actual, in.readAll());
  return diff.isEmpty() ? QString() : relative + QStringLiteral(": ") + diff;
}

}  // namespace lvx::test
