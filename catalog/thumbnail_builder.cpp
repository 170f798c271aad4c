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

QSize thumbnailSize(QSize picture, int width) {
  width = std::max(1, width);
  if (picture.width() < 1 || picture.height() < 1) return {width, width};
  const std::int64_t height = std::max<std::int64_t>(std::int64_t(width) * picture.height() / picture.width(), 1);
  const std::int64_t side = std::int64_t(width) * kMaxSideInWidths;
  if (height <= side) return {width, static_cast<int>(height)};
  // Too tall: the height comes down to the limit and the width follows it.
  return {static_cast<int>(std::max<std::int64_t>(std::int64_t(width) * side / height, 1)), static_cast<int>(side)};
}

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
    return (lastLoad_ = work_.loadFromFile(path, Format::Jpeg)).ok;
  }
  work_.setJpegScale(JpegScale::Quarter);
  if (!(lastLoad_ = work_.loadFromFile(path, Format::Jpeg)).ok) return false;
  // The query may have run at full size (a small picture before this one left
  // the scale there): then a quarter-size decode can be narrower than the
  // thumbnail. Never enlarge a reduction of a picture that has the pixels.
  if (work_.width() < thumbWidth) {
    work_.setJpegScale(JpegScale::Full);
    const bool ok = (lastLoad_ = work_.loadFromFile(path, Format::Jpeg)).ok;
    work_.setJpegScale(JpegScale::Quarter);
    return ok;
  }
  return true;
}

bool ThumbnailBuilder::loadKeepingScale(const QString& path, int thumbWidth) {
  if (!(lastLoad_ = work_.loadFromFile(path)).ok) return false;
  const JpegScale scale = work_.jpegScale();
  if (work_.params().format == Format::Jpeg && scale != JpegScale::Full &&
      work_.width() < thumbWidth) {
    work_.setJpegScale(JpegScale::Full);
    const bool ok = (lastLoad_ = work_.loadFromFile(path)).ok;
    work_.setJpegScale(scale);
    return ok;
  }
  return true;
}

bool ThumbnailBuilder::queryFile(const QString& path) {
  FileInfo info;
  const bool found = queryFileInfo(path, &info);
  noteQuery(path, info);
  return found;
}

void ThumbnailBuilder::noteQuery(const QString& path, const FileInfo& info) {
  BuildState& st = state_;
  st.QueryPath = path;
  st.FileInfo = info;
  st.CurrentFileBytes = static_cast<long double>(st.FileInfo.size);
  catalog::Record& rec = table_.current();
  rec.Filesize = st.FileInfo.size;
  rec.Date = st.FileInfo.date;
  rec.Time = st.FileInfo.time;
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

void ThumbnailBuilder::resampleToThumbnail(int thumbWidth) {
  if (work_.isEmpty()) return;
  const QSize size = thumbnailSize(work_.image().size(), thumbWidth);
  work_.resample(size.width(), size.height());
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

void ThumbnailBuilder::writeThumbnail(catalog::Record& rec, const QString& path, const QString& thumbPath, int quality,
                                      int thumbWidth) {
  state_.ThumbPath = thumbPath;
  limitSize(thumbWidth);
  saveThumbnail(thumbPath, quality);
  rec.Filestore = thumbPath;
  noteTaken(rec, path);
  rec.Filename = path;
}

void ThumbnailBuilder::commonEnding(const QString& path, int quality, int thumbWidth, bool query) {
  writeThumbnail(table_.current(), path, catalog::thumbnailPathFor(programFolder_, path, true), quality, thumbWidth);
  if (query) queryFile(path);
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

ThumbnailBuilder::Decoded ThumbnailBuilder::decodeByFormat(const QString& path, const image::Params& params,
                                                           const ThumbSettings& s, bool announce) {
  bool decoded = false;
  bool resampleWhenWide = false;
  lastLoad_ = image::Status::success();
  switch (params.format) {
    case Format::Jpeg:
      decoded = loadJpegForThumbnail(path, params.width, s.width);
      if (decoded) resampleToThumbnail(s.width);
      break;
    case Format::Tiff:
    case Format::Gif:
    case Format::Pcx:
    case Format::Bmp:
    case Format::Png:
    case Format::Tga:
      decoded = (lastLoad_ = work_.loadFromFile(path, params.format)).ok;
      resampleWhenWide = true;
      break;
    case Format::Wmf:
    case Format::Emf:
      decoded = (lastLoad_ = work_.loadFromFile(path)).ok;
      resampleWhenWide = true;
      break;
    case Format::Ico:
    case Format::Cur:
      decoded = (lastLoad_ = work_.loadFromFile(path, params.format)).ok;
      break;
    case Format::Unknown:
      // The box names the file, and offers to keep quiet for the rest of the load.
      if (announce && !quietUnknown_)
        quietUnknown_ = prompts_.showMessageWithOption(kFormatNotSupported + QStringLiteral("\n\n") + path,
                                                       kQuietUnknownOption);
      break;
    default:  // a further format of the image layer (PNM, WebP): its own decoder
      decoded = (lastLoad_ = work_.loadFromFile(path, params.format)).ok;
      resampleWhenWide = true;
      break;
  }
  if (lastLoad_.isInterrupted()) return Decoded::Interrupted;
  // A picture refused for its size is named like one of unknown format.
  if (lastLoad_.isRefused() && announce && !quietRefused_)
    quietRefused_ = prompts_.showMessageWithOption(
        kPictureNotDecoded + QStringLiteral("\n") + lastLoad_.error + QStringLiteral("\n\n") + path,
        kQuietUnknownOption);
  if (!decoded) {
    usePlaceholder(s.width);
    return Decoded::Placeholder;
  }
  if (resampleWhenWide && work_.width() >= s.width) resampleToThumbnail(s.width);
  limitSize(s.width);
  return interrupted() ? Decoded::Interrupted : Decoded::Pixels;
}

bool ThumbnailBuilder::interrupted() const { return work_.interrupt() && work_.interrupt()->stopRequested(); }

std::optional<BuiltThumbnail> ThumbnailBuilder::folderLoadBuild(const QString& path, const ThumbSettings& s,
                                                                const std::function<bool()>& stopped) {
  if (stopped()) return std::nullopt;
  const image::Params params = work_.paramsFromFile(path);
  if (isLongDecode(params)) table_.commitIfDue(/*longWorkAhead=*/true);

  if (stopped()) return std::nullopt;
  // A picture another program deleted since the folder was listed is passed
  // over: no message, no placeholder, no record.
  FileInfo info;
  if (!queryFileInfo(path, &info)) return std::nullopt;

  if (stopped()) return std::nullopt;
  const Decoded decoded = decodeByFormat(path, params, s, /*announce=*/true);
  if (decoded == Decoded::Interrupted || stopped()) return std::nullopt;

  // The record is made only now: a command run while the decode served
  // messages finds no half-made record (and may have closed the catalog).
  table_.open();
  table_.append();
  table_.edit();
  catalog::Record& rec = table_.current();
  // A placeholder's record says "no size known", not what a damaged header claimed.
  const bool own = decoded == Decoded::Pixels;
  rec.Width = own ? params.width : 0;
  rec.Height = own ? params.height : 0;
  noteQuery(path, info);
  commonEnding(path, s.quality, s.width, /*query=*/false);
  return BuiltThumbnail{state_.ThumbPath, info.size};
}

bool ThumbnailBuilder::refreshCurrentRecord(const QString& path, const ThumbSettings& s, const ListedFile& listed) {
  // A record being made (the folder watch's new picture) is the one written;
  // otherwise the picture's own record.
  const auto appending = [&] { return table_.state() == catalog::CatalogTable::State::Append; };
  const bool fresh = appending();
  const image::Params params = work_.paramsFromFile(path);
  if (isLongDecode(params)) table_.commitIfDue(/*longWorkAhead=*/true);
  const Decoded decoded = decodeByFormat(path, params, s, /*announce=*/false);
  if (decoded == Decoded::Interrupted) return false;
  if (!fresh || !appending()) {
    // A command run while the decode served messages may have moved the
    // catalog's cursor: the record is found again.
    table_.open();
    if (!table_.locate(path, catalog::LocateOptions::none())) return false;
    table_.edit();
  }
  catalog::Record& rec = table_.current();
  const bool own = decoded == Decoded::Pixels;
  rec.Width = own ? params.width : 0;
  rec.Height = own ? params.height : 0;

  // An edited picture's thumbnail is rewritten in place; a lost one is made
  // again where the thumbnail rule puts it.
  QString thumbPath = rec.Filestore;
  if (thumbPath.isEmpty() || !fileExists(thumbPath))
    thumbPath = catalog::thumbnailPathFor(programFolder_, path, true);
  writeThumbnail(rec, path, thumbPath, s.quality, s.width);
  rec.Filesize = listed.size;
  int date = 0, time = 0;
  packTimestamp(static_cast<std::time_t>(listed.mtime), &date, &time);
  rec.Date = date;
  rec.Time = time;
  return true;
}

void ThumbnailBuilder::BuildNewThumbNail(const QString& path) {
  const ThumbSettings s = ThumbSettings::read(settings_);
  state_.LocateOptions = catalog::LocateOptions::none();
  if (!openTable()) return;
  if (table_.isReadOnly()) return tellCatalogNotice();
  if (table_.locate(path, state_.LocateOptions)) return;  // catalogued already; the table stays open

  const image::Params params = work_.paramsFromFile(path);
  bool decoded = false;
  lastLoad_ = image::Status::success();
  if (params.format == Format::Jpeg)
    decoded = loadJpegForThumbnail(path, params.width, s.width);
  else if (params.format != Format::Unknown)
    decoded = (lastLoad_ = work_.loadFromFile(path)).ok;
  if (lastLoad_.isInterrupted()) {
    // Stopped (Escape, the close request): nothing is catalogued.
    table_.close();
    return tellCatalogNotice();
  }
  if (!decoded)
    usePlaceholder(s.width);
  else if (work_.width() > s.width && work_.height() > s.height)
    resampleToThumbnail(settings::read(settings_, keys::ThumbNailWidth));
  limitSize(s.width);
  if (interrupted()) {
    table_.close();
    return tellCatalogNotice();
  }

  // The record is made only now: a command run while the decode served
  // messages may have closed the catalog or catalogued this very picture.
  if (!table_.isOpen() && !openTable()) return;
  state_.LocateOptions = catalog::LocateOptions::none();
  if (table_.locate(path, state_.LocateOptions)) return;
  table_.append();
  table_.edit();

  reportedSaveFailure_ = false;
  commonEnding(path, s.quality, s.width);
  if (shown_.holds(path)) shown_.insertSorted(path, table_.current().Filestore, state_.FileInfo.size);
  table_.post();
  table_.close();
  tellCatalogNotice();
}

void ThumbnailBuilder::UpDateThumbNail(const QString& path) {
  if (image::decodeServingMessages()) {
    // Asked for while a large picture decodes: done when that decode is over.
    image::deferUntilDecodeEnds([this, path] {
      if (shown_.alive()) UpDateThumbNail(path);
    });
    return;
  }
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

  // False when the decode was interrupted: then nothing changes.
  const auto decode = [&] {
    if (loadKeepingScale(path, thumbWidth))
      resampleToThumbnail(thumbWidth);
    else if (lastLoad_.isInterrupted())
      return false;
    else
      usePlaceholder(thumbWidth);
    return true;
  };
  const auto leaveUnchanged = [&] {
    table_.cancel();
    table_.close();
    tellCatalogNotice();
  };

  if (found) {
    catalog::Record& rec = table_.current();
    const std::int64_t oldSize = rec.Filesize.value_or(0);
    table_.edit();
    if (!decode()) return leaveUnchanged();
    QString thumbPath = rec.Filestore;
    if (thumbPath.isEmpty()) thumbPath = catalog::thumbnailPathFor(programFolder_, path, false);
    forceDirectories(splitPath(thumbPath).folder());
    writeThumbnail(rec, path, thumbPath, quality, thumbWidth);
    queryFile(path);
    // A shown picture that had no cell (its thumbnail was missing) gets one now.
    if (shown_.holds(path) && !shown_.replace(path, rec.Filestore, oldSize, state_.FileInfo.size))
      shown_.insertSorted(path, rec.Filestore, state_.FileInfo.size);
  } else {
    table_.append();
    table_.edit();
    if (!decode()) return leaveUnchanged();
    commonEnding(path, quality, thumbWidth);
    if (shown_.holds(path)) shown_.insertSorted(path, table_.current().Filestore, state_.FileInfo.size);
  }
  table_.post();
  table_.close();
  tellCatalogNotice();
}

}  // namespace lvx
