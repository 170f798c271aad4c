/*
 * Thumbnails are prepared ahead of the window thread here. A recipe decodes, resamples and
 * JPEG-encodes one picture into a work image by the same scale and resample rules the builders
 * use; where it returns early, the builder does that picture itself. ThumbnailFilesAhead runs its
 * own thread that records, for each listed name, whether its thumbnail file exists, and exists()
 * reads those answers. ScanAhead hands the pipeline the upcoming paths the catalog does not yet
 * know.
 */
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

// The JPEG scale a thumbnail build ends up decoding at, whatever scale the
// one before left: a quarter when the quarter is at least the thumbnail's
// width, else full size (see ThumbnailBuilder::loadJpegForThumbnail).
bool quarterFor(const image::Params& p, int thumbWidth) { return (p.width + 3) / 4 >= thumbWidth; }

// Decodes a JPEG as the builders will; false when the loop does it itself.
bool decodeJpeg(image::WorkImage& work, const QString& path, const image::Params& p, int thumbWidth,
                const ThumbnailPipeline::Hold& hold) {
  // Example with a thumbnail 250 wide: width 999 gives (999+3)/4 = 250, so a quarter decode; width
  // 995 gives 998/4 = 249, so a full-size decode.
  const bool quarter = quarterFor(p, thumbWidth);
  // The hold is given the size the decode will produce; when it refuses, nothing is decoded and
  // the picture is left to the builder.
  if (!hold(quarter ? QSize((p.width + 3) / 4, (p.height + 3) / 4) : QSize(p.width, p.height))) return false;
  work.setJpegScale(quarter ? JpegScale::Quarter : JpegScale::Full);
  return work.loadFromFile(path, Format::Jpeg).ok;
}

// Another format, decoded whole: by the decoder of `format`, or by the
// extension's when it is Unknown (as Scan Directory decodes).
bool decodeWhole(image::WorkImage& work, const QString& path, const image::Params& p,
                 const ThumbnailPipeline::Hold& hold, Format format) {
  if (!hold(QSize(p.width, p.height))) return false;
  // Unknown lets the decoder be chosen from the file's extension instead of the queried format.
  return (format == Format::Unknown ? work.loadFromFile(path) : work.loadFromFile(path, format)).ok;
}

// As ThumbnailBuilder::resampleToThumbnail: one resample to thumbnailSize().
void resampleToThumbnail(image::WorkImage& work, int width) {
  if (work.isEmpty()) return;
  const QSize size = thumbnailSize(work.image().size(), width);
  work.resample(size.width(), size.height());
}

// The thumbnail's bytes, unless limitSize() would resample it once more.
void encodeThumbnail(image::WorkImage& work, const ThumbSettings& s) {
  // The same side limit as limitSize(): with a width of 100, no side may exceed 1000.
  const int side = std::max(1, s.width) * kMaxSideInWidths;
  // An Ico of 2000 x 2000 with a width of 100 is never resampled, so it is left unencoded here;
  // limitSize() would resample it once more, and these bytes would not match that result.
  if (work.isEmpty() || work.width() > side || work.height() > side) return;
  work.setJpegQuality(s.quality);
  work.encoded(Format::Jpeg, QStringLiteral(".jpg"));
}

}  // namespace

ThumbnailPipeline::Recipe folderLoadRecipe(const ThumbSettings& s) {
  return [s](image::WorkImage& work, const QString& path, const ThumbnailPipeline::Hold& hold) {
    // Each picture starts at full scale, so the query and the scale choice do not depend on what
    // the previous picture left.
    work.setJpegScale(JpegScale::Full);
    const image::Params p = work.paramsFromFile(path);
    switch (p.format) {
      case Format::Jpeg:
        if (!decodeJpeg(work, path, p, s.width, hold)) return;
        resampleToThumbnail(work, s.width);
        break;
      // All three return without decoding, so the folder load handles these pictures itself.
      case Format::Unknown:  // a message on the window thread
      case Format::Wmf:      // drawn by a helper process, from the window thread
      case Format::Emf:
        return;
      case Format::Ico:
      case Format::Cur:
        if (!decodeWhole(work, path, p, hold, p.format)) return;
        break;
      default:
        if (!decodeWhole(work, path, p, hold, p.format)) return;
        // Only a picture at least as wide as the thumbnail is reduced, as in decodeByFormat, so a
        // narrow one is never enlarged.
        if (work.width() >= s.width) resampleToThumbnail(work, s.width);
        break;
    }
    encodeThumbnail(work, s);
  };
}

ThumbnailPipeline::Recipe scanRecipe(const ThumbSettings& s) {
  return [s](image::WorkImage& work, const QString& path, const ThumbnailPipeline::Hold& hold) {
    work.setJpegScale(JpegScale::Full);
    const image::Params p = work.paramsFromFile(path);
    if (p.format == Format::Jpeg) {
      if (!decodeJpeg(work, path, p, s.width, hold)) return;
    } else if (p.format == Format::Unknown || p.format == Format::Wmf || p.format == Format::Emf) {
      return;
    } else if (!decodeWhole(work, path, p, hold, Format::Unknown)) {
      return;
    }
    // As in BuildNewThumbNail, a JPEG is reduced only when both sides exceed the settings, not
    // just when it is wide.
    if (work.width() > s.width && work.height() > s.height) resampleToThumbnail(work, s.width);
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
  // 0 means not checked yet; the worker stores 1 for found and -1 for missing.
  for (std::size_t i = 0; i < names_.size(); ++i) state_[i].store(0, std::memory_order_relaxed);
  worker_ = std::thread([this] { work(); });
}

ThumbnailFilesAhead::~ThumbnailFilesAhead() {
  // stop_ is tested between names, so join waits for at most the check in progress.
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
      // The first thumbnail's folder is opened once; later thumbnails that lie directly in it are
      // checked relative to that descriptor.
      thumbFolder = thumb.left(thumb.lastIndexOf(QLatin1Char('/')) + 1);
      dir = ::open(QFile::encodeName(thumbFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    bool found = false;
    // Any thumbnail outside that folder, or every one when the open failed, is checked by full
    // path instead.
    if (dir >= 0 && thumb.startsWith(thumbFolder) && thumb.indexOf(QLatin1Char('/'), thumbFolder.size()) < 0) {
      struct stat st {};
      found = ::fstatat(dir, QFile::encodeName(thumb.mid(thumbFolder.size())).constData(), &st, 0) == 0 &&
              !S_ISDIR(st.st_mode);
    } else {
      found = fileExists(thumb);
    }
    // The release store pairs with the acquire load in exists(), so the thumbnail path written
    // before it is visible there.
    state_[i].store(found ? 1 : -1, std::memory_order_release);
  }
  if (dir >= 0) ::close(dir);
}

bool ThumbnailFilesAhead::exists(int index, const QString& name, const QString& thumbnail) const {
  if (index >= 0 && std::size_t(index) < names_.size()) {
    const signed char known = state_[std::size_t(index)].load(std::memory_order_acquire);
    // The name and thumbnail path must both match, so a stale index never answers for another
    // picture; answered_ counts the answers served from the worker.
    if (known != 0 && names_[std::size_t(index)] == name && thumbnails_[std::size_t(index)] == thumbnail) {
      ++answered_;
      return known > 0;
    }
  }
  // Not checked yet, or a mismatch: the disk is asked directly.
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
    // Example: at index 3 with a depth of 4, paths 4 to 7 are looked at, stopping early once the
    // pipeline has no room.
    const int end = std::min<int>(static_cast<int>(paths.size()), index + 1 + pipeline_->depth());
    for (int i = index + 1; i < end && pipeline_->hasRoom(); ++i) {
      const QString& path = paths[i];
      // Each path is looked at once per ScanAhead, including paths the skip test rejects.
      if (!examined_.insert(path).second || skip_(path)) continue;
      table_.setSmallCacheMode(true);
      // A catalog that cannot open or is read-only ends this pass without preparing anything more.
      if (!table_.open() || table_.isReadOnly()) return;
      // Only a path with no record under its exact path is prepared.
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
  // When the pipeline cannot be created, no look-ahead is returned.
  if (!pipeline) return nullptr;
  return std::make_unique<ScanAhead>(std::move(pipeline), table, work, std::move(skip));
}

}  // namespace lvx
