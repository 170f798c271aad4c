#include "catalog/thumbnail_pipeline.h"

#include "catalog/catalog_table.h"
#include "platform/fs.h"
#include "platform/settings/settings_keys.h"

#include <QFile>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>

namespace lvx {

using image::Format;
using image::JpegScale;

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

struct ThumbnailPipeline::Item {
  enum class State { Queued, Running, Done };
  QString path;
  State state = State::Queued;
  FileStamp stamp;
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
    std::shared_ptr<Item> item;
    changed_.wait_for(lock, std::chrono::milliseconds(20), [&] {
      if (stopping_) return true;
      if (!mayRun()) return false;
      for (const auto& it : items_)
        if (it->state == Item::State::Queued) return true;
      return false;
    });
    if (stopping_) return;
    if (!mayRun()) continue;
    for (const auto& it : items_)
      if (it->state == Item::State::Queued) {
        item = it;
        break;
      }
    if (!item) continue;
    item->state = Item::State::Running;
    lock.unlock();

    Item made;
    const FileStamp before = stampOf(item->path);
    if (before.valid) {
      image::WorkImage work;
      Recorder recorder(made);
      work.setWorkAhead(&recorder);
      recipe_(work, item->path);
      work.setWorkAhead(nullptr);
    }
    // A file changed while it was read is left to the loop.
    const bool same = before.valid && stampOf(item->path) == before;

    lock.lock();
    item->stamp = before;
    if (same) {
      item->decodes = std::move(made.decodes);
      item->resamples = std::move(made.resamples);
      item->encodes = std::move(made.encodes);
    }
    item->state = Item::State::Done;
    changed_.notify_all();
  }
}

bool ThumbnailPipeline::takeDecoded(const QString& path, Format format, int denominator, QImage* image,
                                    image::Params* params) {
  std::unique_lock lock(mutex_);
  const auto at = std::find_if(items_.begin(), items_.end(), [&](const auto& item) { return item->path == path; });
  if (at == items_.end()) return false;
  const std::shared_ptr<Item> item = *at;
  if (item->state == Item::State::Queued) {
    // Not begun: the loop decodes it at once rather than wait for a worker.
    items_.erase(at);
    return false;
  }
  changed_.wait(lock, [&] { return item->state == Item::State::Done || stopping_; });
  if (item->state != Item::State::Done) return false;
  if (!(stampOf(path) == item->stamp)) {  // changed since: the loop decodes it as it is now
    item->decodes.clear();
    item->resamples.clear();
    item->encodes.clear();
    return false;
  }
  for (auto d = item->decodes.begin(); d != item->decodes.end(); ++d) {
    if (d->format != format || d->denominator != denominator) continue;
    *image = std::move(d->image);
    *params = d->params;
    item->decodes.erase(d);
    ++taken_.decodes;
    ++decodesTaken;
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
      return true;
    }
  }
  return false;
}

namespace {

// The JPEG scale a thumbnail build ends up decoding at, whatever scale the
// one before left: a quarter when the quarter is at least the thumbnail's
// width, else full size (see ThumbnailBuilder::loadJpegForThumbnail).
bool quarterFor(const image::Params& p, int thumbWidth) { return (p.width + 3) / 4 >= thumbWidth; }

bool fitsAhead(const image::Params& p, bool quarter) {
  const std::int64_t w = quarter ? (p.width + 3) / 4 : p.width;
  const std::int64_t h = quarter ? (p.height + 3) / 4 : p.height;
  return w > 0 && h > 0 && w * h <= ThumbnailPipeline::kMaxPixelsAhead;
}

// Decodes a JPEG as the builders will; false when the loop does it itself.
bool decodeJpeg(image::WorkImage& work, const QString& path, const image::Params& p, int thumbWidth) {
  const bool quarter = quarterFor(p, thumbWidth);
  if (!fitsAhead(p, quarter)) return false;
  work.setJpegScale(quarter ? JpegScale::Quarter : JpegScale::Full);
  return work.loadFromFile(path, Format::Jpeg).ok;
}

// The thumbnail's bytes, unless limitSize() would resample it once more.
void encodeThumbnail(image::WorkImage& work, const ThumbSettings& s) {
  const int side = std::max(1, s.width) * kMaxSideInWidths;
  if (work.isEmpty() || work.width() > side || work.height() > side) return;
  work.setJpegQuality(s.quality);
  work.encoded(Format::Jpeg, QStringLiteral(".jpg"));
}

}  // namespace

ThumbnailPipeline::Recipe folderLoadRecipe(const ThumbSettings& s) {
  return [s](image::WorkImage& work, const QString& path) {
    work.setJpegScale(JpegScale::Full);
    const image::Params p = work.paramsFromFile(path);
    switch (p.format) {
      case Format::Jpeg:
        if (!decodeJpeg(work, path, p, s.width)) return;
        work.resample(s.width, -1);
        break;
      case Format::Unknown:  // a message on the window thread
      case Format::Wmf:      // drawn by a helper process, from the window thread
      case Format::Emf:
        return;
      case Format::Ico:
      case Format::Cur:
        if (!fitsAhead(p, false) || !work.loadFromFile(path, p.format)) return;
        break;
      default:
        if (!fitsAhead(p, false) || !work.loadFromFile(path, p.format)) return;
        if (work.width() >= s.width) work.resample(s.width, -1);
        break;
    }
    encodeThumbnail(work, s);
  };
}

ThumbnailPipeline::Recipe scanRecipe(const ThumbSettings& s) {
  return [s](image::WorkImage& work, const QString& path) {
    work.setJpegScale(JpegScale::Full);
    const image::Params p = work.paramsFromFile(path);
    if (p.format == Format::Jpeg) {
      if (!decodeJpeg(work, path, p, s.width)) return;
    } else if (p.format == Format::Unknown || p.format == Format::Wmf || p.format == Format::Emf) {
      return;
    } else if (!fitsAhead(p, false) || !work.loadFromFile(path)) {
      return;
    }
    if (work.width() > s.width && work.height() > s.height) work.resample(s.width, -1);
    encodeThumbnail(work, s);
  };
}

ThumbnailFilesAhead::ThumbnailFilesAhead(const QString& programFolder, const QString& folder,
                                         std::vector<QString> names)
    : programFolder_(programFolder),
      folder_(folder),
      names_(std::move(names)),
      thumbnails_(names_.size()),
      state_(new std::atomic<signed char>[names_.size()]) {
  for (std::size_t i = 0; i < names_.size(); ++i) state_[i].store(0, std::memory_order_relaxed);
  worker_ = std::thread([this] { work(); });
}

ThumbnailFilesAhead::~ThumbnailFilesAhead() {
  stop_.store(true);
  worker_.join();
}

void ThumbnailFilesAhead::work() {
  // The thumbnails of one folder lie in one folder: looked for by name in it.
  int dir = -1;
  QString thumbFolder;
  for (std::size_t i = 0; i < names_.size() && !stop_.load(std::memory_order_relaxed); ++i) {
    QString& thumb = thumbnails_[i];
    thumb = catalog::thumbnailPathFor(programFolder_, folder_ + names_[i], false);
    if (i == 0) {
      thumbFolder = thumb.left(thumb.lastIndexOf(QLatin1Char('/')) + 1);
      dir = ::open(QFile::encodeName(thumbFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    bool found = false;
    if (dir >= 0 && thumb.startsWith(thumbFolder) && thumb.indexOf(QLatin1Char('/'), thumbFolder.size()) < 0) {
      struct stat st {};
      found = ::fstatat(dir, QFile::encodeName(thumb.mid(thumbFolder.size())).constData(), &st, 0) == 0 &&
              !S_ISDIR(st.st_mode);
    } else {
      found = fileExists(thumb);
    }
    state_[i].store(found ? 1 : -1, std::memory_order_release);
  }
  if (dir >= 0) ::close(dir);
}

bool ThumbnailFilesAhead::exists(int index, const QString& name, const QString& thumbnail) const {
  if (index >= 0 && std::size_t(index) < names_.size()) {
    const signed char known = state_[std::size_t(index)].load(std::memory_order_acquire);
    if (known != 0 && names_[std::size_t(index)] == name && thumbnails_[std::size_t(index)] == thumbnail) {
      ++answered_;
      return known > 0;
    }
  }
  return fileExists(thumbnail);
}

namespace {

class ScanAhead final : public BuildAhead {
 public:
  ScanAhead(std::unique_ptr<ThumbnailPipeline> pipeline, catalog::CatalogTable& table, image::WorkImage& work,
            std::function<bool(const QString&)> skip)
      : pipeline_(std::move(pipeline)), scope_(work, pipeline_.get()), table_(table), skip_(std::move(skip)) {}

  void upcoming(const QStringList& paths, int index) override {
    if (index < 0 || index >= paths.size()) return;
    pipeline_->reached(paths[index]);
    const int end = std::min<int>(static_cast<int>(paths.size()), index + 1 + pipeline_->depth());
    for (int i = index + 1; i < end && pipeline_->hasRoom(); ++i) {
      const QString& path = paths[i];
      if (!examined_.insert(path).second || skip_(path)) continue;
      table_.setSmallCacheMode(true);
      if (!table_.open() || table_.isReadOnly()) return;
      if (!table_.locate(path, catalog::LocateOptions::none())) pipeline_->prepare(path);
    }
  }

 private:
  std::unique_ptr<ThumbnailPipeline> pipeline_;
  image::WorkAheadScope scope_;
  catalog::CatalogTable& table_;
  std::function<bool(const QString&)> skip_;
  std::unordered_set<QString> examined_;
};

}  // namespace

std::unique_ptr<BuildAhead> scanAhead(catalog::CatalogTable& table, image::WorkImage& work,
                                      const settings::SettingsStore& settings,
                                      std::function<bool(const QString&)> skip) {
  auto pipeline = ThumbnailPipeline::create(settings, scanRecipe(ThumbSettings::read(settings)));
  if (!pipeline) return nullptr;
  return std::make_unique<ScanAhead>(std::move(pipeline), table, work, std::move(skip));
}

}  // namespace lvx
