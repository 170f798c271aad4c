#pragma once
// The one bounded reader: a read position over a byte span. Every header
// parse and our own decoders of the image layer read through it, and so does
// the settings file's reader. A read past the end
// fails, yields zeros and leaves the cursor failed, so a parser checks failed()
// once after a group of reads instead of after each. Multi-byte values are
// read in the cursor's byte order (little-endian unless set otherwise).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <type_traits>

namespace lvx {

enum class ByteOrder { LittleEndian, BigEndian };

class ByteCursor {
 public:
  explicit ByteCursor(std::span<const std::uint8_t> bytes, ByteOrder order = ByteOrder::LittleEndian)
      : bytes_(bytes), order_(order) {}

  std::size_t position() const { return pos_; }
  std::size_t size() const { return bytes_.size(); }
  std::size_t remaining() const { return bytes_.size() - pos_; }
  bool failed() const { return failed_; }
  bool atEnd() const { return pos_ == bytes_.size(); }
  void setByteOrder(ByteOrder order) { order_ = order; }
  ByteOrder byteOrder() const { return order_; }
  // True when n bytes remain to be read.
  bool has(std::size_t n) const { return n <= remaining(); }

  // Moves to an absolute position; fails (without moving) past the end.
  bool seek(std::size_t position) {
    if (position > bytes_.size()) return fail();
    pos_ = position;
    return true;
  }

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

  // The next byte without moving, or 0 at the end (the cursor does not fail).
  std::uint8_t peek(std::size_t ahead = 0) const {
    return ahead < remaining() ? bytes_[pos_ + ahead] : 0;
  }

  // 16-, 32- and 64-bit values in the cursor's byte order, or in a fixed one;
  // 0 (and failed) when too few bytes remain.
  std::uint16_t u16() { return static_cast<std::uint16_t>(value(2, order_)); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(value(4, order_)); }
  std::uint64_t u64() { return value(8, order_); }
  std::uint16_t u16le() { return static_cast<std::uint16_t>(value(2, ByteOrder::LittleEndian)); }
  std::uint32_t u32le() { return static_cast<std::uint32_t>(value(4, ByteOrder::LittleEndian)); }
  std::uint16_t u16be() { return static_cast<std::uint16_t>(value(2, ByteOrder::BigEndian)); }
  std::uint32_t u32be() { return static_cast<std::uint32_t>(value(4, ByteOrder::BigEndian)); }
  std::int16_t s16le() { return static_cast<std::int16_t>(u16le()); }
  std::int32_t s32le() { return static_cast<std::int32_t>(u32le()); }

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

  // Whether the bytes at the position are `signature` (the cursor does not
  // move or fail).
  bool matches(std::initializer_list<std::uint8_t> signature) const {
    if (signature.size() > remaining()) return false;
    std::size_t i = pos_;
    for (std::uint8_t c : signature) {
      if (bytes_[i++] != c) return false;
    }
    return true;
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

  // A cursor over `n` bytes at an absolute position, in the same byte order;
  // failed (and empty) when they lie outside this one. This cursor does not move.
  ByteCursor at(std::size_t position, std::size_t n) const {
    if (position > bytes_.size() || n > bytes_.size() - position) {
      ByteCursor none({}, order_);
      none.failed_ = true;
      return none;
    }
    return ByteCursor(bytes_.subspan(position, n), order_);
  }
  // Everything from an absolute position to the end (empty and failed past it).
  ByteCursor from(std::size_t position) const {
    return at(position, position <= bytes_.size() ? bytes_.size() - position : 0);
  }

 private:
  bool fail() {
    failed_ = true;
    return false;
  }

  std::uint64_t value(std::size_t n, ByteOrder order) {
    const auto s = take(n);
    if (s.empty()) return 0;
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t k = order == ByteOrder::LittleEndian ? n - 1 - i : i;
      v = (v << 8) | s[k];
    }
    return v;
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
  ByteOrder order_;
  bool failed_ = false;
};

// Little-endian 16-bit value from two header bytes.
constexpr int le16(const std::uint8_t (&b)[2]) { return b[0] | (b[1] << 8); }

}  // namespace lvx

namespace lvx::image {
using lvx::ByteCursor;
using lvx::ByteOrder;
using lvx::le16;
}  // namespace lvx::image
