#pragma once
// Helpers for codec tests: reading fixture bytes and comparing decoded pixels.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <span>

namespace lvx::test {

// The whole file, or an empty array when it cannot be read.
QByteArray readBytes(const QString& path);

inline std::span<const std::uint8_t> asBytes(const QByteArray& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

// Empty when both pictures have the same size and the same ARGB values
// (compared as unpremultiplied ARGB32; `ignoreAlpha` compares RGB only);
// otherwise a description of the first difference.
QString pixelDifference(const QImage& actual, const QImage& expected, bool ignoreAlpha = false);

}  // namespace lvx::test
