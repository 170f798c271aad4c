#pragma once
// Where a picture's bytes come from: a file opened so that nothing but a
// regular file is ever read, or bytes already in memory. Header parsers and
// decoders read through this, never through a path of their own.

#include "platform/byte_cursor.h"
#include "platform/image/outcome.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class QIODevice;

namespace lvx::image {

// How much of a file's start a header query reads at first: enough for every
// header but a JPEG frame header after large metadata, or a TIFF directory
// further on, which are read where they lie.
inline constexpr std::size_t kHeadBytes = 64 * 1024;

// Random access to a picture's bytes.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The number of bytes (a file's size when it was opened).
  virtual std::uint64_t size() const = 0;
  // Up to n bytes at `offset`: fewer at the end, none past it or on a read
  // error. The bytes stay valid until the next call on this source.
  virtual std::span<const std::uint8_t> read(std::uint64_t offset, std::size_t n) = 0;
  // Copies up to n bytes at `offset` into `out`; the count copied (fewer at
  // the end or on a read error). For decoders that read in large pieces.
  virtual std::size_t copy(std::uint64_t offset, std::size_t n, std::uint8_t* out);
  // Every byte, when there are at most maxBytes of them; else the reason.
  // Valid as long as the source.
  virtual Outcome<std::span<const std::uint8_t>> all(std::uint64_t maxBytes) = 0;
  // A device for Qt's readers, at the start of the bytes; it must not outlive
  // the source.
  virtual std::unique_ptr<QIODevice> device() = 0;
  // The file's path; empty for bytes in memory.
  virtual QString path() const { return {}; }

  // A cursor over the first n bytes (or all there are).
  ByteCursor head(std::size_t n = kHeadBytes) { return ByteCursor(read(0, n)); }
};

// Bytes already in memory (tests, fuzzing, pictures built in memory). They
// are not copied and must outlive the source.
class MemoryBytes final : public ByteSource {
 public:
  explicit MemoryBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  explicit MemoryBytes(const QByteArray& bytes)
      : bytes_(reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())) {}
  std::uint64_t size() const override { return bytes_.size(); }
  std::span<const std::uint8_t> read(std::uint64_t offset, std::size_t n) override;
  Outcome<std::span<const std::uint8_t>> all(std::uint64_t maxBytes) override;
  std::unique_ptr<QIODevice> device() override;

 private:
  std::span<const std::uint8_t> bytes_;
  QByteArray raw_;  // what the devices read, sharing the bytes
};

// A picture file, opened without ever blocking on something that is not a
// file: a FIFO, socket, device or folder at the path (before or after the
// open) is refused as not a picture.
class PictureFile final : public ByteSource {
 public:
  static Outcome<PictureFile> open(const QString& path);

  PictureFile(PictureFile&& other) noexcept;
  PictureFile& operator=(PictureFile&& other) noexcept;
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;
  ~PictureFile() override;

  std::uint64_t size() const override { return size_; }
  std::span<const std::uint8_t> read(std::uint64_t offset, std::size_t n) override;
  std::size_t copy(std::uint64_t offset, std::size_t n, std::uint8_t* out) override;
  Outcome<std::span<const std::uint8_t>> all(std::uint64_t maxBytes) override;
  std::unique_ptr<QIODevice> device() override;
  QString path() const override { return path_; }
  int descriptor() const { return fd_; }

 private:
  PictureFile(QString path, int fd, std::uint64_t size) : path_(std::move(path)), fd_(fd), size_(size) {}
  // Reads up to n bytes at offset into `out`; the count read.
  std::size_t readInto(std::uint64_t offset, std::size_t n, std::uint8_t* out) const;

  QString path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::vector<std::uint8_t> head_;  // the first kHeadBytes, read once
  bool headRead_ = false;
  std::vector<std::uint8_t> scratch_;  // reads elsewhere
  std::unique_ptr<std::uint8_t[]> whole_;  // all(), once asked for
  std::size_t wholeSize_ = 0;
  bool wholeRead_ = false;
};

}  // namespace lvx::image
