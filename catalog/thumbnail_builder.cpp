#include "catalog/thumbnail_builder.h"

#include "catalog/catalog_notice.h"
#include "catalog/picture_order.h"
#include "platform/image/exif_date.h"
#include "platform/image/jpeg.h"
#include "platform/image/placeholder.h"
#include "platform/settings/settings_keys.h"

#include <algorithm>

namespace lvx {

using image::Format;
using image::JpegScale;
namespace keys = settings::keys;

namespace {

// A decode of this many pixels or more takes long enough that the records
// posted before it are committed first (see CatalogTable::commitIfDue).
constexpr qint64 kLongDecodePixels = 4'000'000;

bool isLongDecode(const image::Params& p) { return qint64(p.width) * p.height >= kLongDecodePixels; }

// The record keeps the date the picture was taken, so the grid sorts by it
// without reading the picture again.
void noteTaken(catalog::Record& rec, const QString& path) { rec.Spare = takenField(image::dateTaken(path)); }

}  // namespace

ThumbSettings ThumbSettings::read(const settings::SettingsStore& store) {
  ThumbSettings s;
  s.quality = settings::read(store, keys::ThumbNailJpegQuality);
  s.width = settings::read(store, keys::ThumbNailWidth);
  s.height = settings::read(store, keys::ThumbNailHeight);
  return s;
}

ThumbnailBuilder::ThumbnailBuilder(BuildState& state, catalog::CatalogTable& table, image::WorkImage& work,
                                   const settings::SettingsStore& settings, IPrompts& prompts, ShownFolder& shown,
                                   const QString& programFolder)
    : state_(state),
      table_(table),
      work_(work),
      settings_(settings),
      prompts_(prompts),
      shown_(shown),
      programFolder_(programFolder) {}

void ThumbnailBuilder::usePlaceholder(int thumbWidth) { work_.setImage(image::placeholderPicture(thumbWidth)); }

bool ThumbnailBuilder::loadJpegForThumbnail(const QString& path, int queriedWidth, int thumbWidth) {
  if (queriedWidth < thumbWidth) {
    work_.setJpegScale(JpegScale::Full);
    return work_.loadFromFile(path, Format::Jpeg).ok;
  }
  work_.setJpegScale(JpegScale::Quarter);
  if (!work_.loadFromFile(path, Format::Jpeg).ok) return false;
  // The query may have run at full size (a small picture before this one left
  // the scale there): then a quarter-size decode can be narrower than the
  // thumbnail. Never enlarge a reduction of a picture that has the pixels.
  if (work_.width() < thumbWidth) {
    work_.setJpegScale(JpegScale::Full);
    const bool ok = work_.loadFromFile(path, Format::Jpeg).ok;
    work_.setJpegScale(JpegScale::Quarter);
    return ok;
  }
  return true;
}

bool ThumbnailBuilder::loadKeepingScale(const QString& path, int thumbWidth) {
  if (!work_.loadFromFile(path).ok) return false;
  const JpegScale scale = work_.jpegScale();
  if (work_.params().format == Format::Jpeg && scale != JpegScale::Full &&
      work_.width() < thumbWidth) {
    work_.setJpegScale(JpegScale::Full);
    const bool ok = work_.loadFromFile(path).ok;
    work_.setJpegScale(scale);
    return ok;
  }
  return true;
}

bool ThumbnailBuilder::queryFile(const QString& path) {
  BuildState& st = state_;
  st.QueryPath = path;
  st.FileInfo = {};
  const bool found = queryFileInfo(st.QueryPath, &st.FileInfo);
  st.CurrentFileBytes = static_cast<long double>(st.FileInfo.size);
  catalog::Record& rec = table_.current();
  rec.Filesize = st.FileInfo.size;
  rec.Date = st.FileInfo.date;
  rec.Time = st.FileInfo.time;
  return found;
}

void ThumbnailBuilder::limitSize(int thumbWidth) {
  const int side = std::max(1, thumbWidth) * kMaxSideInWidths;
  const int w = work_.width(), h = work_.height();
  if (w <= side && h <= side) return;
  // Keep the aspect ratio; a side may come down to a single pixel.
  if (w >= h)
    work_.resample(side, std::max<int>(1, static_cast<int>(static_cast<std::int64_t>(h) * side / w)));
  else
    work_.resample(std::max<int>(1, static_cast<int>(static_cast<std::int64_t>(w) * side / h)), side);
}

bool ThumbnailBuilder::saveThumbnail(const QString& thumbPath, int quality) {
  work_.setJpegQuality(quality);
  work_.setDurableWrites(false);  // thumbnails can be rebuilt: no flush per file
  const image::Status saved = work_.saveToFile(thumbPath);
  if (!saved.ok && !reportedSaveFailure_) {
    reportedSaveFailure_ = true;
    prompts_.showError(QStringLiteral("Could not write the thumbnail file\n%1\n%2").arg(thumbPath, saved.error));
  }
  return saved.ok;
}

void ThumbnailBuilder::commonEnding(const QString& path, int quality, int thumbWidth, bool query) {
  BuildState& st = state_;
  st.ThumbPath = catalog::thumbnailPathFor(programFolder_, path, true);
  limitSize(thumbWidth);
  saveThumbnail(st.ThumbPath, quality);
  catalog::Record& rec = table_.current();
  rec.Filestore = st.ThumbPath;
  if (query) queryFile(path);
  noteTaken(rec, path);
  rec.Filename = path;
}

void ThumbnailBuilder::tellCatalogNotice() {
  catalog::tellCatalogNotices(table_, prompts_);
}

bool ThumbnailBuilder::openTable() {
  table_.setSmallCacheMode(true);
  QString error;
  if (table_.open(&error)) return true;
  prompts_.showError(error);
  return false;
}

bool ThumbnailBuilder::decodeByFormat(const QString& path, const image::Params& params, const ThumbSettings& s,
                                      bool announceUnknown) {
  bool decoded = false;
  bool resampleWhenWide = false;
  switch (params.format) {
    case Format::Jpeg:
      decoded = loadJpegForThumbnail(path, params.width, s.width);
      if (decoded) work_.resample(s.width, -1);
      break;
    case Format::Tiff:
    case Format::Gif:
    case Format::Pcx:
    case Format::Bmp:
    case Format::Png:
    case Format::Tga:
      decoded = work_.loadFromFile(path, params.format).ok;
      resampleWhenWide = true;
      break;
    case Format::Wmf:
    case Format::Emf:
      decoded = work_.loadFromFile(path).ok;
      resampleWhenWide = true;
      break;
    case Format::Ico:
    case Format::Cur:
      decoded = work_.loadFromFile(path, params.format).ok;
      break;
    case Format::Unknown:
      // The box names the file, and offers to keep quiet for the rest of the load.
      if (announceUnknown && !quietUnknown_)
        quietUnknown_ = prompts_.showMessageWithOption(kFormatNotSupported + QStringLiteral("\n\n") + path,
                                                       kQuietUnknownOption);
      break;
    default:  // a further format of the image layer (PNM, WebP): its own decoder
      decoded = work_.loadFromFile(path, params.format).ok;
      resampleWhenWide = true;
      break;
  }
  if (!decoded)
    usePlaceholder(s.width);
  else if (resampleWhenWide && work_.width() >= s.width)
    work_.resample(s.width, -1);
  return decoded;
}

std::optional<BuiltThumbnail> ThumbnailBuilder::folderLoadBuild(const QString& path, const ThumbSettings& s,
                                                                const std::function<bool()>& stopped) {
  catalog::Record& rec = table_.current();

  if (stopped()) return std::nullopt;
  const image::Params params = work_.paramsFromFile(path);
  rec.Width = params.width;
  rec.Height = params.height;
  if (isLongDecode(params)) table_.commitIfDue(/*longWorkAhead=*/true);

  if (stopped()) return std::nullopt;
  // A picture another program deleted since the folder was listed is passed
  // over: no message, no placeholder, no record.
  if (!queryFile(path)) return std::nullopt;

  if (stopped()) return std::nullopt;
  if (!decodeByFormat(path, params, s, /*announceUnknown=*/true)) {
    // A placeholder's record says "no size known", not what a damaged header claimed.
    rec.Width = 0;
    rec.Height = 0;
  }

  if (stopped()) return std::nullopt;
  commonEnding(path, s.quality, s.width, /*query=*/false);
  return BuiltThumbnail{state_.ThumbPath, state_.FileInfo.size};
}

void ThumbnailBuilder::refreshCurrentRecord(const QString& path, const ThumbSettings& s, const ListedFile& listed) {
  table_.edit();
  catalog::Record& rec = table_.current();
  const image::Params params = work_.paramsFromFile(path);
  rec.Width = params.width;
  rec.Height = params.height;
  if (isLongDecode(params)) table_.commitIfDue(/*longWorkAhead=*/true);
  if (!decodeByFormat(path, params, s, /*announceUnknown=*/false)) {
    rec.Width = 0;
    rec.Height = 0;
  }

  // An edited picture's thumbnail is rewritten in place; a lost one is made
  // again where the thumbnail rule puts it.
  QString thumbPath = rec.Filestore;
  if (thumbPath.isEmpty() || !fileExists(thumbPath))
    thumbPath = catalog::thumbnailPathFor(programFolder_, path, true);
  state_.ThumbPath = thumbPath;
  limitSize(s.width);
  saveThumbnail(thumbPath, s.quality);
  rec.Filestore = thumbPath;
  rec.Filesize = listed.size;
  int date = 0, time = 0;
  packTimestamp(static_cast<std::time_t>(listed.mtime), &date, &time);
  rec.Date = date;
  rec.Time = time;
  noteTaken(rec, path);
}

void ThumbnailBuilder::BuildNewThumbNail(const QString& path) {
  const ThumbSettings s = ThumbSettings::read(settings_);
  state_.LocateOptions = catalog::LocateOptions::none();
  if (!openTable()) return;
  if (table_.isReadOnly()) return tellCatalogNotice();
  if (table_.locate(path, state_.LocateOptions)) return;  // catalogued already; the table stays open
  table_.append();
  table_.edit();

  const image::Params params = work_.paramsFromFile(path);
  bool decoded = false;
  if (params.format == Format::Jpeg)
    decoded = loadJpegForThumbnail(path, params.width, s.width);
  else if (params.format != Format::Unknown)
    decoded = work_.loadFromFile(path).ok;
  if (!decoded)
    usePlaceholder(s.width);
  else if (work_.width() > s.width && work_.height() > s.height)
    work_.resample(settings::read(settings_, keys::ThumbNailWidth), -1);

  reportedSaveFailure_ = false;
  commonEnding(path, s.quality, s.width);
  if (shown_.holds(path)) shown_.insertSorted(path, table_.current().Filestore, state_.FileInfo.size);
  table_.post();
  table_.close();
  tellCatalogNotice();
}

void ThumbnailBuilder::UpDateThumbNail(const QString& path) {
  const int quality = settings::read(settings_, keys::ThumbNailJpegQuality);
  state_.LocateOptions = catalog::LocateOptions::ignoringCase();
  if (!openTable()) return;
  if (table_.isReadOnly()) return tellCatalogNotice();
  reportedSaveFailure_ = false;
  const int thumbWidth = settings::read(settings_, keys::ThumbNailWidth);

  // The picture's own record first. A record that differs only in letter case
  // is taken over only when its file is gone (the picture was renamed that
  // way); otherwise it belongs to another picture.
  const bool found = catalog::locateOwnRecord(table_, path);

  const auto decode = [&] {
    if (loadKeepingScale(path, thumbWidth))
      work_.resample(thumbWidth, -1);
    else
      usePlaceholder(thumbWidth);
  };

  if (found) {
    catalog::Record& rec = table_.current();
    const std::int64_t oldSize = rec.Filesize.value_or(0);
    table_.edit();
    decode();
    QString thumbPath = rec.Filestore;
    if (thumbPath.isEmpty()) thumbPath = catalog::thumbnailPathFor(programFolder_, path, false);
    forceDirectories(splitPath(thumbPath).folder());
    state_.ThumbPath = thumbPath;
    limitSize(thumbWidth);
    saveThumbnail(thumbPath, quality);
    rec.Filestore = thumbPath;
    queryFile(path);
    noteTaken(rec, path);
    rec.Filename = path;
    // A shown picture that had no cell (its thumbnail was missing) gets one now.
    if (shown_.holds(path) && !shown_.replace(path, rec.Filestore, oldSize, state_.FileInfo.size))
      shown_.insertSorted(path, rec.Filestore, state_.FileInfo.size);
  } else {
    table_.append();
    table_.edit();
    decode();
    commonEnding(path, quality, thumbWidth);
    if (shown_.holds(path)) shown_.insertSorted(path, table_.current().Filestore, state_.FileInfo.size);
  }
  table_.post();
  table_.close();
  tellCatalogNotice();
}

}  // namespace lvx
