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

#include <array>
#include <cstdint>
#include <cstring>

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

namespace detail {
constexpr std::array<std::uint32_t, 256> makeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}
inline constexpr auto kCrcTable = makeCrcTable();
}  // namespace detail

// CRC-32 as in zlib and PNG.
inline std::uint32_t crc32(QByteArrayView bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (char ch : bytes) c = detail::kCrcTable[(c ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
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

// Every read checks the bytes that remain and fails instead of reading past
// the end; a failed read leaves the position unchanged.
class ByteReader {
 public:
  explicit ByteReader(QByteArrayView bytes) : bytes_(bytes) {}
  qsizetype remaining() const { return bytes_.size() - pos_; }
  bool skip(qsizetype n) {
    if (n < 0 || n > remaining()) return false;
    pos_ += n;
    return true;
  }
  bool u8(std::uint8_t* v) {
    if (remaining() < 1) return false;
    *v = static_cast<std::uint8_t>(bytes_[pos_++]);
    return true;
  }
  bool u32(std::uint32_t* v) {
    if (remaining() < 4) return false;
    std::uint32_t r = 0;
    for (int i = 0; i < 4; ++i) r |= std::uint32_t(static_cast<std::uint8_t>(bytes_[pos_ + i])) << (8 * i);
    pos_ += 4;
    *v = r;
    return true;
  }
  bool f64(double* v) {
    if (remaining() < 8) return false;
    std::uint64_t r = 0;
    for (int i = 0; i < 8; ++i) r |= std::uint64_t(static_cast<std::uint8_t>(bytes_[pos_ + i])) << (8 * i);
    pos_ += 8;
    std::memcpy(v, &r, sizeof r);
    return true;
  }
  bool text(QString* s) {
    const qsizetype start = pos_;
    std::uint32_t n = 0;
    if (!u32(&n)) return false;
    if (n > static_cast<std::uint64_t>(remaining())) {
      pos_ = start;
      return false;
    }
    *s = QString::fromUtf8(bytes_.data() + pos_, static_cast<qsizetype>(n));
    pos_ += n;
    return true;
  }

 private:
  QByteArrayView bytes_;
  qsizetype pos_ = 0;
};

}  // namespace lvx::settings
