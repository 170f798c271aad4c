#pragma once
// What the folder load and Scan Directory hand the thumbnail pipeline
// (platform/image/thumbnail_pipeline.h), and the thumbnail files of a large
// folder looked for ahead.

#include "catalog/thumbnail_builder.h"
#include "platform/image/thumbnail_pipeline.h"
#include "platform/image/work_image.h"
#include "platform/settings/settings_store.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <unordered_set>
#include <vector>

namespace lvx {

namespace catalog {
class CatalogTable;
}

// The work a folder load asks of its work image for a picture it builds
// (ThumbnailBuilder::folderLoadBuild), as far as it can be known beforehand.
ThumbnailPipeline::Recipe folderLoadRecipe(const ThumbSettings& s);
// The same for Scan Directory (ThumbnailBuilder::BuildNewThumbNail).
ThumbnailPipeline::Recipe scanRecipe(const ThumbSettings& s);

// Whether the thumbnail files of a folder's pictures exist, found out ahead on
// a worker thread while a load fills the grid: the load asks for each
// picture in its order and gets the worker's answer when the worker has one
// for exactly that thumbnail file, else a look of its own.
class ThumbnailFilesAhead {
 public:
  // `names`: the pictures of `folder` the load will come to, in its order.
  ThumbnailFilesAhead(const QString& programFolder, const QString& folder, std::vector<QString> names);
  ~ThumbnailFilesAhead();
  ThumbnailFilesAhead(const ThumbnailFilesAhead&) = delete;
  ThumbnailFilesAhead& operator=(const ThumbnailFilesAhead&) = delete;

  // Whether `thumbnail`, the thumbnail file of entry `index` (`name`), exists.
  bool exists(int index, const QString& name, const QString& thumbnail) const;
  // How many answers came from the worker (tests and benchmarks).
  int answered() const { return answered_; }

 private:
  void work();

  const QString programFolder_;
  const QString folder_;
  const std::vector<QString> names_;
  std::vector<QString> thumbnails_;                // written by the worker before its state
  std::unique_ptr<std::atomic<signed char>[]> state_;  // 0 not yet, 1 exists, -1 does not
  std::atomic<bool> stop_{false};
  mutable int answered_ = 0;
  std::thread worker_;
};

// A loop's view of the pictures it will come to next.
class BuildAhead {
 public:
  virtual ~BuildAhead() = default;
  // The loop is at entry `index` of `paths` and builds it now.
  virtual void upcoming(const QStringList& paths, int index) = 0;
};

// For Scan Directory: names the next pictures the catalog does not know to a
// pipeline attached to the builder's work image; null for one thread.
// `skip` tells the names the scan passes over.
std::unique_ptr<BuildAhead> scanAhead(catalog::CatalogTable& table, image::WorkImage& work,
                                      const settings::SettingsStore& settings,
                                      std::function<bool(const QString&)> skip);

}  // namespace lvx
