#pragma once
// Thumbnails built ahead on worker threads. A loop that walks pictures in
// order (the folder load, Scan Directory, the gallery run) names the next few
// pictures it will come to; workers decode, resample and encode them, each in
// a work image of its own, while the window thread goes on. When the loop
// reaches a picture, its own work image (attached with image::WorkAheadScope)
// takes what a worker made for exactly the same input instead of doing that
// work again, so files and records are what a one-thread loop writes. The
// workers touch no catalog, grid or list: only the window thread does.

#include "platform/image/work_ahead.h"
#include "platform/image/work_image.h"
#include "platform/settings/settings_store.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lvx {

// How many threads build thumbnails: one per core, capped by
// "ThumbNailThreads" (0: no cap). One means the loops work alone.
int thumbnailThreads(const settings::SettingsStore& settings);
// Tests: the number of cores to assume instead of the machine's (0: the machine's).
void setCoresForTests(int cores);

class ThumbnailPipeline final : public image::WorkAhead {
 public:
  // Before it decodes, a recipe asks to hold the picture at the size it will
  // decode it. False: the loop makes this one itself, and the recipe stops.
  using Hold = std::function<bool(QSize decoded)>;
  // What a worker does for one picture, in a work image of its own (JPEG at
  // full size, quality 75): the decodes, resamples and encodes the loop will
  // ask for when it comes to the picture. It may leave out whatever it likes:
  // the loop then does that itself.
  using Recipe = std::function<void(image::WorkImage& work, const QString& path, const Hold& hold)>;

  // Pictures larger than this (pixels as decoded) are left to the loop: the
  // pictures held ahead stay small, and a large one is never held twice.
  // Nothing after such a picture is begun until the loop has passed it, so
  // the loop decodes it with nothing held ahead beside it.
  static constexpr std::int64_t kMaxPixelsAhead = 16'000'000;
  // What all pictures made ahead may hold at once (4 bytes a pixel as
  // decoded, and their thumbnails), whatever the number of cores. A picture
  // that does not fit beside the others waits, or the loop makes it.
  static constexpr std::int64_t kMaxBytesAhead = 96'000'000;

  // `threads` workers; at most `depth` pictures ahead of the loop.
  ThumbnailPipeline(int threads, int depth, Recipe recipe);
  // Stops the workers; what they were doing is dropped.
  ~ThumbnailPipeline() override;
  ThumbnailPipeline(const ThumbnailPipeline&) = delete;
  ThumbnailPipeline& operator=(const ThumbnailPipeline&) = delete;

  // A pipeline for `threads` from thumbnailThreads(), or null for one thread.
  static std::unique_ptr<ThumbnailPipeline> create(const settings::SettingsStore& settings, Recipe recipe);

  int threads() const { return static_cast<int>(workers_.size()); }
  int depth() const { return depth_; }
  // Whether another picture may be named now.
  bool hasRoom() const;
  // Names a picture the loop will come to (in the order it will).
  void prepare(const QString& path);
  // Whether a worker has finished with `path`.
  bool isReady(const QString& path) const;
  // The loop has come to `path`: what was named before it will not be asked for.
  void reached(const QString& path);

  // What the pictures made ahead hold now (tests and benchmarks).
  std::int64_t bytesHeld() const;
  // The most they held at any time.
  std::int64_t mostBytesHeld() const;

  // How many decodes, resamples and encodes a loop took from the workers.
  struct Taken {
    int decodes = 0;
    int resamples = 0;
    int encodes = 0;
  };
  Taken taken() const;
  // The same for every pipeline of the process so far (tests and benchmarks).
  static Taken takenInProcess();

  // --- image::WorkAhead: the window thread's work image asks ------------------
  bool takeDecoded(const QString& path, image::Format format, int denominator, image::Interrupt* interrupt,
                   QImage* image, image::Params* params) override;
  bool takeResampled(const QImage& from, QSize size, QImage* result) override;
  bool takeEncoded(const QImage& image, image::Format format, int quality, const QString& extension,
                   QByteArray* bytes) override;

 private:
  struct Item;
  class Recorder;

  void work();
  // Whether this pipeline's workers may start a picture: a loop nested inside
  // this one's message serving has the cores until it ends.
  bool mayRun() const;
  // The next picture a worker may begin, or null (mutex_ held).
  std::shared_ptr<Item> nextToBegin() const;
  // What the pictures held ahead and those being made take (mutex_ held).
  std::int64_t heldLocked() const;
  // After something held was taken or dropped (mutex_ held).
  void released();

  const int depth_;
  const Recipe recipe_;
  const int id_;
  int before_;  // the pipeline that was newest before this one
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Item>> items_;  // in the order named
  bool stopping_ = false;
  Taken taken_;
  std::int64_t reserved_ = 0;  // pictures being made, at their size as decoded
  std::int64_t mostHeld_ = 0;
  std::vector<std::thread> workers_;
};

}  // namespace lvx
