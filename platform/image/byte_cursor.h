#pragma once
// A read position over a byte span for our own decoders. Every read is bounded:
// a read past the end fails, yields zeros and leaves the cursor failed, so a
// decoder checks failed() once after a group of reads instead of after each.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace lvx::image {

class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return bytes_.size() - pos_; }
  bool failed() const { return failed_; }
  bool atEnd() const { return pos_ == bytes_.size(); }

  // Moves forward by n bytes; fails (without moving) when fewer remain.
  bool skip(std::size_t n) {
    if (n > remaining()) return fail();
    pos_ += n;
    return true;
  }

  // The next byte, or 0 (and failed) at the end.
  std::uint8_t u8() {
    if (pos_ >= bytes_.size()) {
      fail();
      return 0;
    }
    return bytes_[pos_++];
  }

  // Little-endian 16-bit value, or 0 (and failed) when fewer than 2 bytes remain.
  std::uint16_t u16le() {
    const auto s = take(2);
    if (s.empty()) return 0;
    return static_cast<std::uint16_t>(s[0] | (s[1] << 8));
  }

  // The next n bytes; an empty span (and failed) when fewer remain.
  std::span<const std::uint8_t> take(std::size_t n) {
    if (n > remaining()) {
      fail();
      return {};
    }
    const auto s = bytes_.subspan(pos_, n);
    pos_ += n;
    return s;
  }

  // Copies sizeof(T) bytes into a byte-only record (a file header laid out as
  // arrays of bytes, so neither packing nor host byte order matter).
  template <class T>
  bool read(T& out) {
    static_assert(std::is_trivially_copyable_v<T> && alignof(T) == 1);
    const auto s = take(sizeof(T));
    if (s.empty()) return false;
    std::memcpy(&out, s.data(), sizeof(T));
    return true;
  }

 private:
  bool fail() {
    failed_ = true;
    return false;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  bool failed_ = false;
};

// Little-endian 16-bit value from two header bytes.
constexpr int le16(const std::uint8_t (&b)[2]) { return b[0] | (b[1] << 8); }

}  // namespace lvx::image
