/*
 * Implements the two byte sources. MemoryBytes answers from a span it does not own; PictureFile
 * reads one regular file through its descriptor with pread. A PictureFile serves read() first from
 * the first kHeadBytes, read once, then from a scratch vector for anything beyond, and after all()
 * from the whole file in memory, dropping the head. Returned spans point into these buffers, so a
 * later read may invalidate them.
 */
#include "platform/image/byte_source.h"

#include <QBuffer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lvx::image {
namespace {

// One read outside the head is at most this large; header parsers ask for a
// few bytes or one metadata segment.
constexpr std::size_t kMaxRead = 16u << 20;

QString notAFile(const QString& path) {
  return QStringLiteral("%1 is not a picture file (it is a folder, a device, a pipe or a socket)").arg(path);
}

QString systemError(const char* what, const QString& path, int error) {
  return QStringLiteral("%1 %2: %3").arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(error)));
}

}  // namespace

// Copies in pieces of at most 1 MB; an empty piece ends the loop with the count so far.
std::size_t ByteSource::copy(std::uint64_t offset, std::size_t n, std::uint8_t* out) {
  std::size_t done = 0;
  while (done < n) {
    const auto piece = read(offset + done, std::min<std::size_t>(n - done, 1u << 20));
    if (piece.empty()) break;
    std::memcpy(out + done, piece.data(), piece.size());
    done += piece.size();
  }
  return done;
}

// --- MemoryBytes -----------------------------------------------------------------

std::span<const std::uint8_t> MemoryBytes::read(std::uint64_t offset, std::size_t n) {
  // Example: 10 bytes asked at offset 95 of 100 give 5; an offset of 100 or more gives none.
  if (offset >= bytes_.size()) return {};
  return bytes_.subspan(static_cast<std::size_t>(offset), std::min<std::size_t>(n, bytes_.size() - offset));
}

Outcome<std::span<const std::uint8_t>> MemoryBytes::all(std::uint64_t maxBytes) {
  if (bytes_.size() > maxBytes) return Outcome<std::span<const std::uint8_t>>::failure(QStringLiteral("The file is too large"));
  return Outcome<std::span<const std::uint8_t>>::success(bytes_);
}

std::unique_ptr<QIODevice> MemoryBytes::device() {
  // raw_ shares the bytes without copying and lives in the source, so the buffer's pointer to it
  // is valid as long as the source.
  raw_ = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes_.data()), static_cast<qsizetype>(bytes_.size()));
  auto buffer = std::make_unique<QBuffer>(&raw_);
  buffer->open(QIODevice::ReadOnly);
  return buffer;
}

// --- PictureFile -----------------------------------------------------------------

Outcome<PictureFile> PictureFile::open(const QString& path) {
  using Result = Outcome<PictureFile>;
  const QByteArray name = QFile::encodeName(path);
  // NOTE: opening a FIFO without a writer blocks, and opening a device may do
  // something; only what is a regular file already is opened, without
  // blocking, and the open descriptor is checked again, since the path may be
  // replaced in between.
  struct stat st {};
  if (::stat(name.constData(), &st) != 0) return Result::failure(systemError("Cannot open", path, errno));
  if (!S_ISREG(st.st_mode)) return Result::failure(notAFile(path));
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Result::failure(systemError("Cannot open", path, errno));
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Result::failure(notAFile(path));
  }
  return Result::success(PictureFile(path, fd, static_cast<std::uint64_t>(st.st_size)));
}

PictureFile::PictureFile(PictureFile&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      size_(other.size_),
      head_(std::move(other.head_)),
      headRead_(other.headRead_),
      scratch_(std::move(other.scratch_)),
      whole_(std::move(other.whole_)),
      wholeSize_(other.wholeSize_),
      wholeRead_(other.wholeRead_) {}

PictureFile& PictureFile::operator=(PictureFile&& other) noexcept {
  if (this != &other) {
    // The moved-from object is left with -1, so its destructor closes nothing.
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
    size_ = other.size_;
    head_ = std::move(other.head_);
    headRead_ = other.headRead_;
    scratch_ = std::move(other.scratch_);
    whole_ = std::move(other.whole_);
    wholeSize_ = other.wholeSize_;
    wholeRead_ = other.wholeRead_;
  }
  return *this;
}

PictureFile::~PictureFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t PictureFile::readInto(std::uint64_t offset, std::size_t n, std::uint8_t* out) const {
  std::size_t done = 0;
  while (done < n) {
    // pread leaves the file offset alone, so these reads do not disturb a device reading the same
    // descriptor. EINTR retries; an error or end of file stops with the count so far.
    const ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::span<const std::uint8_t> PictureFile::read(std::uint64_t offset, std::size_t n) {
  if (wholeRead_) {
    if (offset >= wholeSize_) return {};
    return std::span<const std::uint8_t>(whole_.get(), wholeSize_)
        .subspan(static_cast<std::size_t>(offset), std::min<std::size_t>(n, wholeSize_ - offset));
  }
  if (!headRead_) {
    // The head holds at most 64 KB, shrunk to what pread actually returned.
    head_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size_, kHeadBytes)));
    head_.resize(readInto(0, head_.size(), head_.data()));
    headRead_ = true;
  }
  if (offset < head_.size() && n <= head_.size() - offset)
    return std::span<const std::uint8_t>(head_).subspan(static_cast<std::size_t>(offset), n);
  // A file shorter than the head gives its whole content to a read from 0 that runs past its end,
  // with no second read.
  if (offset == 0 && head_.size() < kHeadBytes) return head_;  // the whole file is shorter
  // Other reads are capped at 16 MB and overwrite scratch_, invalidating the span returned before.
  n = std::min(n, kMaxRead);
  scratch_.resize(n);
  scratch_.resize(readInto(offset, n, scratch_.data()));
  return scratch_;
}

std::size_t PictureFile::copy(std::uint64_t offset, std::size_t n, std::uint8_t* out) {
  // After all(), copies come from memory through the base class's piecewise read().
  if (wholeRead_) return ByteSource::copy(offset, n, out);
  return readInto(offset, n, out);
}

Outcome<std::span<const std::uint8_t>> PictureFile::all(std::uint64_t maxBytes) {
  using Result = Outcome<std::span<const std::uint8_t>>;
  if (!wholeRead_) {
    if (size_ > maxBytes) return Result::failure(QStringLiteral("The file is too large"));
    // Not zeroed first: every byte kept is read from the file. What the
    // header query read already is not read again.
    auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(size_));
    const std::size_t fromHead = std::min<std::size_t>(head_.size(), static_cast<std::size_t>(size_));
    std::memcpy(bytes.get(), head_.data(), fromHead);
    // A file that shrank since it was opened gives what is left.
    wholeSize_ = fromHead + readInto(fromHead, static_cast<std::size_t>(size_) - fromHead, bytes.get() + fromHead);
    whole_ = std::move(bytes);
    wholeRead_ = true;
    // read() answers from whole_ from now on, so the head is freed.
    head_ = {};
  }
  return Result::success(std::span<const std::uint8_t>(whole_.get(), wholeSize_));
}

std::unique_ptr<QIODevice> PictureFile::device() {
  ::lseek(fd_, 0, SEEK_SET);
  auto file = std::make_unique<QFile>();
  // The descriptor stays ours: the device reads through it and leaves it open.
  if (!file->open(fd_, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return nullptr;
  return file;
}

}  // namespace lvx::image
