#include "viewer/picture_prefetch.h"

#include "platform/image/limits.h"

#include <QThread>

namespace lvx::viewer {

ThreadedPicturePrefetch::ThreadedPicturePrefetch() = default;

ThreadedPicturePrefetch::~ThreadedPicturePrefetch() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  if (thread_) thread_->wait();  // a decode under way finishes first
}

void ThreadedPicturePrefetch::start(const QString& path, std::int64_t heldBytes) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (path == wanted_ && !path.isEmpty()) return;  // under way or done already
    if (!thread_) {
      thread_.reset(QThread::create([this] { run(); }));
      thread_->setObjectName(QStringLiteral("viewer prefetch"));
      thread_->start(QThread::LowPriority);
    }
    ++serial_;
    wanted_ = path;
    job_ = path;
    heldBytes_ = heldBytes;
    decoded_.reset();
  }
  wake_.notify_one();
}

std::optional<DecodedPicture> ThreadedPicturePrefetch::take(const QString& path) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (path.isEmpty() || path != wanted_) return std::nullopt;
  // Asked for and not dropped: it is queued, under way or done.
  done_.wait(lock, [this] { return decoded_.has_value() || quit_ || (!job_ && running_ == 0); });
  if (!decoded_) {
    wanted_.clear();  // not decoded ahead: a later start() asks again
    return std::nullopt;
  }
  std::optional<DecodedPicture> out = std::move(decoded_);
  decoded_.reset();
  wanted_.clear();
  return out;
}

void ThreadedPicturePrefetch::cancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++serial_;
  job_.reset();
  decoded_.reset();
  wanted_.clear();
}

QString ThreadedPicturePrefetch::wanted() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return wanted_;
}

bool ThreadedPicturePrefetch::ready() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return decoded_.has_value();
}

void ThreadedPicturePrefetch::run() {
  image::WorkImage reader;
  for (;;) {
    QString path;
    std::uint64_t serial = 0;
    std::int64_t held = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return quit_ || job_.has_value(); });
      if (quit_) return;
      path = std::move(*job_);
      job_.reset();
      held = heldBytes_;
      serial = running_ = serial_;
    }
    // Two large pictures at once would pass the ceiling one decode keeps to.
    const image::Params header = reader.paramsFromFile(path);
    if (held + image::decodeBudget(header.width, header.height) > image::kDecodeCeilingBytes) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = 0;
      }
      done_.notify_all();
      continue;
    }
    DecodedPicture picture = decodePicture(path, reader);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      running_ = 0;
      // Kept only while it is still the one wanted (no start or cancel since).
      if (serial == serial_) decoded_ = std::move(picture);
    }
    done_.notify_all();
  }
}

}  // namespace lvx::viewer
