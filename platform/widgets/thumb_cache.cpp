#include "platform/widgets/thumb_cache.h"

namespace lvx::widgets {

namespace {
constexpr std::int64_t kEntryOverhead = 256;  // path, node and bookkeeping
}

ThumbCache::ThumbCache(std::int64_t limitBytes) : cache_(static_cast<qsizetype>(limitBytes)) {}

std::int64_t ThumbCache::costOf(const QImage& image) {
  return static_cast<std::int64_t>(image.sizeInBytes()) + kEntryOverhead;
}

const QImage* ThumbCache::find(const QString& path) { return cache_.object(path); }

void ThumbCache::insert(const QString& path, const QImage& image) {
  // QCache drops (and deletes) an object costlier than the whole cache.
  cache_.insert(path, new QImage(image), static_cast<qsizetype>(costOf(image)));
}

void ThumbCache::remove(const QString& path) { cache_.remove(path); }

void ThumbCache::clear() { cache_.clear(); }

void ThumbCache::setLimit(std::int64_t limitBytes) { cache_.setMaxCost(static_cast<qsizetype>(limitBytes)); }

}  // namespace lvx::widgets
