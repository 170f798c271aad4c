#pragma once
// The picture the viewer will probably show next, decoded while the user
// looks at the current one: Page Down then shows it without a decode.

#include "viewer/viewer_opening.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class QThread;

namespace lvx::viewer {

class IPicturePrefetch {
 public:
  virtual ~IPicturePrefetch() = default;
  // Starts decoding `path`; what was decoded or asked for before is dropped,
  // unless it is that path. `heldBytes` is what the viewer holds meanwhile:
  // a picture whose decode would not fit beside it under the program's
  // decode ceiling is not decoded ahead (the step decodes it then).
  virtual void start(const QString& path, std::int64_t heldBytes = 0) = 0;
  // The picture of `path` when it was asked for: waits for its decode when
  // it is under way. Nothing for any other path.
  virtual std::optional<DecodedPicture> take(const QString& path) = 0;
  // Drops the decoded picture and any decode under way (the viewer closes).
  virtual void cancel() = 0;
};

// Decodes on one worker thread, made at the first start() and joined when
// the prefetch is destroyed.
class ThreadedPicturePrefetch : public IPicturePrefetch {
 public:
  ThreadedPicturePrefetch();
  ~ThreadedPicturePrefetch() override;
  ThreadedPicturePrefetch(const ThreadedPicturePrefetch&) = delete;
  ThreadedPicturePrefetch& operator=(const ThreadedPicturePrefetch&) = delete;

  void start(const QString& path, std::int64_t heldBytes = 0) override;
  std::optional<DecodedPicture> take(const QString& path) override;
  void cancel() override;

  // The path asked for, while it is (being) decoded; tests and benchmarks
  // wait on it.
  QString wanted() const;
  bool ready() const;

 private:
  void run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;   // the worker: a job or the end
  std::condition_variable done_;   // take(): a decode finished
  std::optional<QString> job_;     // not started yet
  std::int64_t heldBytes_ = 0;     // held by the viewer beside the job
  QString wanted_;                 // asked for, until taken or dropped
  std::uint64_t serial_ = 0;       // counts the starts and cancels
  std::uint64_t running_ = 0;      // the serial of the decode under way (0: none)
  std::optional<DecodedPicture> decoded_;
  bool quit_ = false;
  std::unique_ptr<QThread> thread_;
};

}  // namespace lvx::viewer
