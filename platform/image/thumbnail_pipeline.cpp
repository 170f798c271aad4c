#include "platform/image/thumbnail_pipeline.h"

#include "platform/image/interrupt.h"
#include "platform/settings/settings_keys.h"

#include <QFile>
#include <QThread>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <utility>

namespace lvx {

using image::Format;

namespace {

std::atomic<int> coresForTests{0};
std::atomic<int> lastId{0};
// The newest pipeline: loops nest on the window thread, so pipelines are made
// and ended in stack order.
std::atomic<int> newest{0};
std::atomic<int> decodesTaken{0}, resamplesTaken{0}, encodesTaken{0};

// The file a worker read, to tell it is still the same when the loop comes to it.
struct FileStamp {
  bool valid = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  std::int64_t mtimeNs = 0;
  std::int64_t ctimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  return {true,
          st.st_dev,
          st.st_ino,
          st.st_size,
          std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
          std::int64_t(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

}  // namespace

int thumbnailThreads(const settings::SettingsStore& settings) {
  const int forced = coresForTests.load();
  int cores = forced > 0 ? forced : QThread::idealThreadCount();
  const int cap = settings::read(settings, settings::keys::ThumbNailThreads);
  if (cap > 0) cores = std::min(cores, cap);
  return std::max(1, cores);
}

void setCoresForTests(int cores) { coresForTests.store(cores); }

// What a picture's thumbnails and encoded bytes may add to its decode, held
// for it until its own size as made is known.
constexpr std::int64_t kMadeAllowance = 1'000'000;

struct ThumbnailPipeline::Item {
  enum class State { Queued, Running, Done };
  QString path;
  State state = State::Queued;
  FileStamp stamp;
  std::int64_t need = 0;         // bytes it holds as decoded, once a worker has read its header
  std::int64_t reservation = 0;  // held for it while a worker makes it
  bool tooLarge = false;         // left to the loop: nothing after it begins before the loop passes it
  struct Decode {
    Format format;
    int denominator;
    QImage image;
    image::Params params;
  };
  struct Resample {
    qint64 from;
    QImage image;
  };
  struct Encode {
    qint64 image;
    Format format;
    int quality;
    QString extension;
    QByteArray bytes;
  };
  std::vector<Decode> decodes;
  std::vector<Resample> resamples;
  std::vector<Encode> encodes;

  std::int64_t bytes() const {
    std::int64_t n = 0;
    for (const Decode& d : decodes) n += d.image.sizeInBytes();
    for (const Resample& r : resamples) n += r.image.sizeInBytes();
    for (const Encode& e : encodes) n += e.bytes.size();
    return n;
  }
};

// A worker's work image tells it what it did.
class ThumbnailPipeline::Recorder final : public image::WorkAhead {
 public:
  explicit Recorder(Item& into) : into_(into) {}
  void noteDecoded(const QString&, Format format, int denominator, const QImage& image,
                   const image::Params& params) override {
    into_.decodes.push_back({format, denominator, image, params});
  }
  void noteResampled(qint64 from, const QImage& result) override { into_.resamples.push_back({from, result}); }
  void noteEncoded(qint64 image, Format format, int quality, const QString& extension,
                   const QByteArray& bytes) override {
    into_.encodes.push_back({image, format, quality, extension, bytes});
  }

 private:
  Item& into_;
};

ThumbnailPipeline::ThumbnailPipeline(int threads, int depth, Recipe recipe)
    : depth_(std::max(1, depth)), recipe_(std::move(recipe)), id_(++lastId) {
  before_ = newest.exchange(id_);
  threads = std::max(1, threads);
  workers_.reserve(static_cast<std::size_t>(threads));
  for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

ThumbnailPipeline::~ThumbnailPipeline() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    items_.clear();
  }
  changed_.notify_all();
  for (std::thread& t : workers_) t.join();
  newest.store(before_);
}

std::unique_ptr<ThumbnailPipeline> ThumbnailPipeline::create(const settings::SettingsStore& settings, Recipe recipe) {
  const int threads = thumbnailThreads(settings);
  if (threads <= 1) return nullptr;
  // A few pictures per worker: enough that none waits for the next, few
  // enough that a stop wastes little.
  return std::make_unique<ThumbnailPipeline>(threads, 2 * threads + 1, std::move(recipe));
}

bool ThumbnailPipeline::mayRun() const { return newest.load() == id_; }

bool ThumbnailPipeline::hasRoom() const {
  const std::lock_guard lock(mutex_);
  return static_cast<int>(items_.size()) < depth_;
}

void ThumbnailPipeline::prepare(const QString& path) {
  {
    const std::lock_guard lock(mutex_);
    for (const auto& item : items_)
      if (item->path == path) return;
    auto item = std::make_shared<Item>();
    item->path = path;
    items_.push_back(std::move(item));
  }
  changed_.notify_all();
}

bool ThumbnailPipeline::isReady(const QString& path) const {
  const std::lock_guard lock(mutex_);
  for (const auto& item : items_)
    if (item->path == path) return item->state == Item::State::Done;
  return false;
}

void ThumbnailPipeline::reached(const QString& path) {
  const std::lock_guard lock(mutex_);
  const auto at = std::find_if(items_.begin(), items_.end(), [&](const auto& item) { return item->path == path; });
  if (at == items_.end()) return;
  // A picture a worker is on finishes into nothing: the worker holds its own reference.
  items_.erase(items_.begin(), at);
  released();
}

std::int64_t ThumbnailPipeline::heldLocked() const {
  std::int64_t n = reserved_;
  for (const auto& item : items_)
    if (item->state == Item::State::Done) n += item->bytes();
  return n;
}

std::int64_t ThumbnailPipeline::bytesHeld() const {
  const std::lock_guard lock(mutex_);
  return heldLocked();
}

std::int64_t ThumbnailPipeline::mostBytesHeld() const {
  const std::lock_guard lock(mutex_);
  return mostHeld_;
}

void ThumbnailPipeline::released() { changed_.notify_all(); }

std::shared_ptr<ThumbnailPipeline::Item> ThumbnailPipeline::nextToBegin() const {
  for (const auto& item : items_) {
    if (item->tooLarge) return nullptr;  // the loop decodes it with nothing ahead beside it
    if (item->state != Item::State::Queued) continue;
    // In order: a picture that does not fit yet waits for the loop to take
    // what is held, or the loop makes it itself.
    if (item->need == 0) return item;
    const std::int64_t held = heldLocked();
    return held == 0 || held + item->need <= kMaxBytesAhead ? item : nullptr;
  }
  return nullptr;
}

ThumbnailPipeline::Taken ThumbnailPipeline::takenInProcess() {
  return {decodesTaken.load(), resamplesTaken.load(), encodesTaken.load()};
}

ThumbnailPipeline::Taken ThumbnailPipeline::taken() const {
  const std::lock_guard lock(mutex_);
  return taken_;
}

void ThumbnailPipeline::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait_for(lock, std::chrono::milliseconds(20),
                      [&] { return stopping_ || (mayRun() && nextToBegin() != nullptr); });
    if (stopping_) return;
    if (!mayRun()) continue;
    const std::shared_ptr<Item> item = nextToBegin();
    if (!item) continue;
    item->state = Item::State::Running;
    lock.unlock();

    bool noRoom = false;
    const Hold hold = [&](QSize decoded) {
      const std::int64_t pixels = std::int64_t(std::max(0, decoded.width())) * std::max(0, decoded.height());
      const std::lock_guard holdLock(mutex_);
      if (pixels > kMaxPixelsAhead) {
        item->tooLarge = true;
        return false;
      }
      if (pixels == 0) return false;
      reserved_ -= std::exchange(item->reservation, 0);  // a recipe that asks again holds the newer size
      item->need = pixels * 4 + kMadeAllowance;
      const std::int64_t held = heldLocked();
      if (held > 0 && held + item->need > kMaxBytesAhead) {
        noRoom = true;
        return false;
      }
      reserved_ += item->need;
      item->reservation = item->need;
      mostHeld_ = std::max(mostHeld_, held + item->need);
      return true;
    };

    Item made;
    const FileStamp before = stampOf(item->path);
    if (before.valid) {
      image::WorkImage work;
      Recorder recorder(made);
      work.setWorkAhead(&recorder);
      recipe_(work, item->path, hold);
      work.setWorkAhead(nullptr);
    }
    // A file changed while it was read is left to the loop.
    const bool same = before.valid && stampOf(item->path) == before;

    lock.lock();
    reserved_ -= item->reservation;
    item->reservation = 0;
    if (noRoom) {
      item->state = Item::State::Queued;  // begun again when there is room, unless the loop comes first
    } else {
      item->stamp = before;
      if (same) {
        item->decodes = std::move(made.decodes);
        item->resamples = std::move(made.resamples);
        item->encodes = std::move(made.encodes);
      }
      item->state = Item::State::Done;
    }
    mostHeld_ = std::max(mostHeld_, heldLocked());
    changed_.notify_all();
  }
}

bool ThumbnailPipeline::takeDecoded(const QString& path, Format format, int denominator, image::Interrupt* interrupt,
                                    QImage* image, image::Params* params) {
  std::unique_lock lock(mutex_);
  const auto at = std::find_if(items_.begin(), items_.end(), [&](const auto& item) { return item->path == path; });
  if (at == items_.end()) return false;
  const std::shared_ptr<Item> item = *at;
  if (item->state == Item::State::Queued) {
    // Not begun: the loop decodes it at once rather than wait for a worker.
    items_.erase(at);
    released();
    return false;
  }
  // A worker that found no room for it hands it back to the queue: then the loop makes it.
  const auto over = [&] { return item->state != Item::State::Running || stopping_; };
  if (!interrupt) {
    changed_.wait(lock, over);
  } else {
    // A large picture: the wait serves messages as its decode would, and a
    // stop (Escape, the close request, a new selection) ends it at once. A
    // command run meanwhile may name or reach pictures: the item is held here.
    while (!changed_.wait_for(lock, image::Interrupt::kDefaultInterval, over)) {
      lock.unlock();
      const bool stop = image::shouldStop(interrupt);
      lock.lock();
      if (stop) return false;
    }
  }
  if (item->state == Item::State::Queued) {
    const auto again = std::find(items_.begin(), items_.end(), item);
    if (again != items_.end()) items_.erase(again);
    released();
    return false;
  }
  if (item->state != Item::State::Done) return false;
  if (!(stampOf(path) == item->stamp)) {  // changed since: the loop decodes it as it is now
    item->decodes.clear();
    item->resamples.clear();
    item->encodes.clear();
    released();
    return false;
  }
  for (auto d = item->decodes.begin(); d != item->decodes.end(); ++d) {
    if (d->format != format || d->denominator != denominator) continue;
    *image = std::move(d->image);
    *params = d->params;
    item->decodes.erase(d);
    ++taken_.decodes;
    ++decodesTaken;
    released();
    return true;
  }
  return false;
}

bool ThumbnailPipeline::takeResampled(const QImage& from, QSize size, QImage* result) {
  const std::lock_guard lock(mutex_);
  const qint64 key = from.cacheKey();
  for (const auto& item : items_) {
    if (item->state != Item::State::Done) continue;
    for (auto r = item->resamples.begin(); r != item->resamples.end(); ++r) {
      if (r->from != key || r->image.size() != size) continue;
      *result = std::move(r->image);
      item->resamples.erase(r);
      ++taken_.resamples;
      ++resamplesTaken;
      released();
      return true;
    }
  }
  return false;
}

bool ThumbnailPipeline::takeEncoded(const QImage& image, Format format, int quality, const QString& extension,
                                    QByteArray* bytes) {
  const std::lock_guard lock(mutex_);
  const qint64 key = image.cacheKey();
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    const auto& item = *it;
    if (item->state != Item::State::Done) continue;
    for (const auto& e : item->encodes) {
      if (e.image != key || e.format != format || e.quality != quality || e.extension != extension) continue;
      *bytes = e.bytes;
      ++taken_.encodes;
      ++encodesTaken;
      items_.erase(it);  // the picture's last step
      released();
      return true;
    }
  }
  return false;
}

}  // namespace lvx
