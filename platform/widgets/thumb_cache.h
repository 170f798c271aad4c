#pragma once
// A byte-bounded least-recently-used cache of decoded thumbnail pictures,
// keyed by file path. The grid keeps only what it has painted recently, so a
// folder of 100,000 pictures costs memory for the cells on screen, not for all.

#include <QHash>
#include <QImage>
#include <QString>

#include <cstdint>
#include <list>

namespace lvx::widgets {

class ThumbCache {
 public:
  explicit ThumbCache(std::int64_t limitBytes);

  // The cached picture of `path` (marked most recently used), or nullptr when
  // the path is not cached. A cached null image means "could not be decoded".
  const QImage* find(const QString& path);
  // Stores a picture (a null one records a failed decode), evicting the least
  // recently used entries until the total is within the limit. A picture
  // larger than the whole limit is not kept.
  void insert(const QString& path, const QImage& image);
  // Forgets one path (its file was rewritten).
  void remove(const QString& path);
  void clear();

  void setLimit(std::int64_t limitBytes);
  std::int64_t limit() const { return limit_; }
  std::int64_t bytes() const { return bytes_; }
  int count() const { return static_cast<int>(entries_.size()); }

  // What one entry is charged: its pixels plus a fixed overhead, so failed
  // decodes (null images) are bounded too.
  static std::int64_t costOf(const QImage& image);

 private:
  struct Entry {
    QString path;
    QImage image;
    std::int64_t cost;
  };
  using List = std::list<Entry>;
  void evictTo(std::int64_t target);

  List entries_;  // most recently used first
  QHash<QString, List::iterator> index_;
  std::int64_t limit_;
  std::int64_t bytes_ = 0;
};

}  // namespace lvx::widgets
