#pragma once
// A byte-bounded least-recently-used cache of decoded thumbnail pictures,
// keyed by file path, on Qt's QCache. The grid keeps only what it has painted
// recently, so a folder of 100,000 pictures costs memory for the cells on
// screen, not for all.

#include <QCache>
#include <QImage>
#include <QString>

#include <cstdint>

namespace lvx::widgets {

class ThumbCache {
 public:
  explicit ThumbCache(std::int64_t limitBytes);

  // The cached picture of `path` (marked most recently used), or nullptr when
  // the path is not cached. A cached null image means "could not be decoded".
  // Valid until the next insert.
  const QImage* find(const QString& path);
  // Stores a picture (a null one records a failed decode), evicting the least
  // recently used entries until the total is within the limit. A picture
  // larger than the whole limit is not kept.
  void insert(const QString& path, const QImage& image);
  // Forgets one path (its file was rewritten).
  void remove(const QString& path);
  void clear();

  void setLimit(std::int64_t limitBytes);
  std::int64_t limit() const { return cache_.maxCost(); }
  std::int64_t bytes() const { return cache_.totalCost(); }
  int count() const { return static_cast<int>(cache_.count()); }

  // What one entry is charged: its pixels plus a fixed overhead, so failed
  // decodes (null images) are bounded too.
  static std::int64_t costOf(const QImage& image);

 private:
  QCache<QString, QImage> cache_;
};

}  // namespace lvx::widgets
