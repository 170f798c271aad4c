#pragma once
// Layout of the settings file (Vars.pva) and the small byte helpers that read
// and write it. All numbers are little-endian.
//
//   magic        8 bytes  "LVXVARS" + 0x1A
//   version      u32      kSettingsVersion; newer files are refused
//   description  text     what the file is, for a reader with a hex dump
//   items        u32 count, then each item depth first:
//                  name text, type u8 (ItemType),
//                  Boolean u8 0/1 | Integer i32 | Float f64 | String text |
//                  Folder u32 child count followed by the children
//   checksum     u32      CRC-32 (IEEE) of every byte before it
//
// text = u32 byte length + UTF-8 bytes. Children are stored in ascending name
// order (ignoring case), which the reader checks.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "platform/byte_cursor.h"

#include <cstdint>
#include <cstring>

#include <zlib.h>

namespace lvx::settings {

inline constexpr char kSettingsMagic[8] = {'L', 'V', 'X', 'V', 'A', 'R', 'S', '\x1A'};
inline constexpr std::uint32_t kSettingsVersion = 1;
inline constexpr char kSettingsDescription[] = "Lumivex settings store";
// magic + version + empty description + item count + checksum
inline constexpr qsizetype kSettingsMinimumSize = 8 + 4 + 4 + 4 + 4;
// name length + one byte of name + type + the smallest value (a Boolean)
inline constexpr qsizetype kMinimumItemBytes = 4 + 1 + 1 + 1;
// Paths deeper than this are refused on write and on load, which bounds the
// recursion of the writer and of the item destructors.
inline constexpr int kMaxSettingsDepth = 64;
// A settings file is a few kilobytes; anything this large is not ours.
inline constexpr qint64 kMaxSettingsFileBytes = 16 * 1024 * 1024;

// CRC-32 (IEEE, as in zlib and PNG), from zlib.
inline std::uint32_t crc32(QByteArrayView bytes) {
  return static_cast<std::uint32_t>(
      ::crc32_z(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<std::size_t>(bytes.size())));
}

class ByteWriter {
 public:
  void raw(const char* data, qsizetype n) { bytes_.append(data, n); }
  void u8(std::uint8_t v) { bytes_.append(static_cast<char>(v)); }
  void u32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void u64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) u8(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void f64(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    u64(bits);
  }
  void text(const QString& s) {
    const QByteArray utf8 = s.toUtf8();
    u32(static_cast<std::uint32_t>(utf8.size()));
    bytes_.append(utf8);
  }
  const QByteArray& bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
};

// Reads through the image layer's bounded cursor; a failed read returns
// false and leaves the position unchanged.
class ByteReader {
 public:
  explicit ByteReader(QByteArrayView bytes)
      : cursor_({reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size())}) {}
  qsizetype remaining() const { return static_cast<qsizetype>(cursor_.remaining()); }
  bool skip(qsizetype n) { return n >= 0 && cursor_.has(static_cast<std::size_t>(n)) && cursor_.skip(static_cast<std::size_t>(n)); }
  bool u8(std::uint8_t* v) {
    if (!cursor_.has(1)) return false;
    *v = cursor_.u8();
    return true;
  }
  bool u32(std::uint32_t* v) {
    if (!cursor_.has(4)) return false;
    *v = cursor_.u32le();
    return true;
  }
  bool f64(double* v) {
    if (!cursor_.has(8)) return false;
    const std::uint64_t bits = cursor_.u64();
    std::memcpy(v, &bits, sizeof bits);
    return true;
  }
  bool text(QString* s) {
    const std::size_t start = cursor_.position();
    std::uint32_t n = 0;
    if (!u32(&n)) return false;
    if (!cursor_.has(n)) {
      cursor_.seek(start);
      return false;
    }
    const auto bytes = cursor_.take(n);
    *s = QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(n));
    return true;
  }

 private:
  ByteCursor cursor_;
};

}  // namespace lvx::settings
