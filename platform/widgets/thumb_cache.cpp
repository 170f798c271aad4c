#include "platform/widgets/thumb_cache.h"

namespace lvx::widgets {

namespace {
constexpr std::int64_t kEntryOverhead = 256;  // path, node and bookkeeping
}

ThumbCache::ThumbCache(std::int64_t limitBytes) : limit_(limitBytes) {}

std::int64_t ThumbCache::costOf(const QImage& image) {
  return static_cast<std::int64_t>(image.sizeInBytes()) + kEntryOverhead;
}

const QImage* ThumbCache::find(const QString& path) {
  auto it = index_.find(path);
  if (it == index_.end()) return nullptr;
  entries_.splice(entries_.begin(), entries_, it.value());
  return &entries_.front().image;
}

void ThumbCache::insert(const QString& path, const QImage& image) {
  remove(path);
  const std::int64_t cost = costOf(image);
  if (cost > limit_) return;
  evictTo(limit_ - cost);
  entries_.push_front(Entry{path, image, cost});
  index_.insert(path, entries_.begin());
  bytes_ += cost;
}

void ThumbCache::remove(const QString& path) {
  auto it = index_.find(path);
  if (it == index_.end()) return;
  bytes_ -= it.value()->cost;
  entries_.erase(it.value());
  index_.erase(it);
}

void ThumbCache::clear() {
  entries_.clear();
  index_.clear();
  bytes_ = 0;
}

void ThumbCache::setLimit(std::int64_t limitBytes) {
  limit_ = limitBytes;
  evictTo(limit_);
}

void ThumbCache::evictTo(std::int64_t target) {
  while (bytes_ > target && !entries_.empty()) {
    const Entry& last = entries_.back();
    bytes_ -= last.cost;
    index_.remove(last.path);
    entries_.pop_back();
  }
}

}  // namespace lvx::widgets
