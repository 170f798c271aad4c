#include "catalog/thumbnail_builder.h"

#include "platform/image/jpeg.h"
#include "platform/settings/settings_keys.h"

#include <QPainter>
#include <QPolygonF>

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

// What the catalog has to tell the user (records it could not store, a
// read-only program folder, a damaged catalog set aside), once.
void tellCatalogNotice(BrowserContext& ctx) {
  if (ctx.table.hasNotice()) ctx.prompts.showError(ctx.table.takeNotice());
}

}  // namespace

ThumbSettings ThumbSettings::read(const settings::SettingsStore& store) {
  ThumbSettings s;
  s.quality = settings::read(store, keys::ThumbNailJpegQuality);
  s.width = settings::read(store, keys::ThumbNailWidth);
  s.height = settings::read(store, keys::ThumbNailHeight);
  return s;
}

ThumbnailBuilder::ThumbnailBuilder(BrowserContext& ctx) : ctx_(ctx) {}

QImage ThumbnailBuilder::placeholder(int width) {
  width = std::clamp(width, 8, 4096);
  const int height = std::max(6, width * 3 / 4);
  QImage img(width, height, QImage::Format_RGB32);
  img.fill(QColor(232, 232, 232));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(176, 176, 176), std::max(1, width / 50)));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(0.5, 0.5, width - 1.0, height - 1.0));
  // A quiet "picture" glyph: two hills and a sun, in greys.
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(196, 196, 196));
  const double w = width, h = height;
  p.drawPolygon(QPolygonF({QPointF(w * 0.18, h * 0.78), QPointF(w * 0.42, h * 0.40), QPointF(w * 0.60, h * 0.78)}));
  p.drawPolygon(QPolygonF({QPointF(w * 0.45, h * 0.78), QPointF(w * 0.64, h * 0.52), QPointF(w * 0.82, h * 0.78)}));
  p.drawEllipse(QPointF(w * 0.70, h * 0.30), w * 0.07, w * 0.07);
  return img;
}

void ThumbnailBuilder::usePlaceholder(int thumbWidth) { ctx_.work.setImage(placeholder(thumbWidth)); }

bool ThumbnailBuilder::loadJpegForThumbnail(const QString& path, int queriedWidth, int thumbWidth) {
  if (queriedWidth < thumbWidth) {
    ctx_.work.setJpegScale(JpegScale::Full);
    return ctx_.work.loadFromFile(path, Format::Jpeg).ok;
  }
  ctx_.work.setJpegScale(JpegScale::Quarter);
  if (!ctx_.work.loadFromFile(path, Format::Jpeg).ok) return false;
  // The query may have run at full size (a small picture before this one left
  // the scale there): then a quarter-size decode can be narrower than the
  // thumbnail. Never enlarge a reduction of a picture that has the pixels.
  if (ctx_.work.width() < thumbWidth) {
    ctx_.work.setJpegScale(JpegScale::Full);
    const bool ok = ctx_.work.loadFromFile(path, Format::Jpeg).ok;
    ctx_.work.setJpegScale(JpegScale::Quarter);
    return ok;
  }
  return true;
}

bool ThumbnailBuilder::loadKeepingScale(const QString& path, int thumbWidth) {
  if (!ctx_.work.loadFromFile(path).ok) return false;
  const JpegScale scale = ctx_.work.jpegScale();
  if (ctx_.work.params().format == Format::Jpeg && scale != JpegScale::Full &&
      ctx_.work.width() < thumbWidth) {
    ctx_.work.setJpegScale(JpegScale::Full);
    const bool ok = ctx_.work.loadFromFile(path).ok;
    ctx_.work.setJpegScale(scale);
    return ok;
  }
  return true;
}

void ThumbnailBuilder::queryFile(const QString& path) {
  MainState& st = ctx_.state;
  st.QueryPath = path;
  st.FileInfo = {};
  queryFileInfo(st.QueryPath, &st.FileInfo);
  st.CurrentFileBytes = static_cast<long double>(st.FileInfo.size);
  catalog::Record& rec = ctx_.table.current();
  rec.Filesize = st.FileInfo.size;
  rec.Date = st.FileInfo.date;
  rec.Time = st.FileInfo.time;
}

bool ThumbnailBuilder::saveThumbnail(const QString& thumbPath, int quality) {
  ctx_.work.setJpegQuality(quality);
  ctx_.work.setDurableWrites(false);  // thumbnails can be rebuilt: no flush per file
  const image::Status saved = ctx_.work.saveToFile(thumbPath);
  if (!saved.ok && !reportedSaveFailure_) {
    reportedSaveFailure_ = true;
    ctx_.prompts.showError(QStringLiteral("Could not write the thumbnail file\n%1\n%2").arg(thumbPath, saved.error));
  }
  return saved.ok;
}

void ThumbnailBuilder::commonEnding(const QString& path, int quality, bool query) {
  MainState& st = ctx_.state;
  st.ThumbPath = catalog::thumbnailPathFor(ctx_.programFolder, path, true);
  saveThumbnail(st.ThumbPath, quality);
  catalog::Record& rec = ctx_.table.current();
  rec.Filestore = st.ThumbPath;
  if (query) queryFile(path);
  rec.Filename = path;
}

bool ThumbnailBuilder::inShownFolder(const QString& path) const {
  const QString shown = ctx_.tree.selectedFolder();
  // Folders that differ in letter case are different folders here.
  return !shown.isEmpty() && splitPath(path).folder() == shown;
}

void ThumbnailBuilder::insertIntoGrid(const QString& path) {
  if (!ctx_.lists.alive()) return;
  MainState& st = ctx_.state;
  // The list is kept in name order, so adding at the sorted place is the sort.
  QStringList& files = *ctx_.lists.FolderFiles;
  const auto at = std::upper_bound(files.begin(), files.end(), path, lessIgnoringCase);
  const int index = static_cast<int>(at - files.begin());
  files.insert(index, path);
  ctx_.grid.insertImage(index, ctx_.table.current().Filestore);
  ctx_.status.setPanelText(2, megabytesText(st.FolderBytes));
  st.FolderBytes += st.CurrentFileBytes;
  ctx_.status.setPanelText(2, megabytesText(st.FolderBytes));
  const PathParts parts = splitPath(path);
  ctx_.fileList.add(parts.name + parts.extension);
  ctx_.lists.FolderFileCount = ctx_.fileList.count();
  st.FilesText = filesText(ctx_.lists.FolderFileCount);
  ctx_.status.setPanelText(1, st.FilesText);
}

void ThumbnailBuilder::decodeByFormat(const QString& path, const image::Params& params, const ThumbSettings& s,
                                      bool announceUnknown) {
  bool decoded = false;
  bool resampleWhenWide = false;
  switch (params.format) {
    case Format::Jpeg:
      decoded = loadJpegForThumbnail(path, params.width, s.width);
      if (decoded) ctx_.work.resample(s.width, -1);
      break;
    case Format::Tiff:
    case Format::Gif:
    case Format::Pcx:
    case Format::Bmp:
    case Format::Png:
    case Format::Tga:
      decoded = ctx_.work.loadFromFile(path, params.format).ok;
      resampleWhenWide = true;
      break;
    case Format::Wmf:
    case Format::Emf:
      decoded = ctx_.work.loadFromFile(path).ok;
      resampleWhenWide = true;
      break;
    case Format::Ico:
    case Format::Cur:
      decoded = ctx_.work.loadFromFile(path, params.format).ok;
      break;
    case Format::Unknown:
      if (announceUnknown) ctx_.prompts.showMessage(kFormatNotSupported);
      break;
    default:  // a further format of the image layer: no thumbnail, no message
      break;
  }
  if (!decoded)
    usePlaceholder(s.width);
  else if (resampleWhenWide && ctx_.work.width() >= s.width)
    ctx_.work.resample(s.width, -1);
}

bool ThumbnailBuilder::folderLoadBuild(const ThumbSettings& s, const std::function<bool()>& stopped) {
  MainState& st = ctx_.state;
  const QString path = st.CurrentFile;
  catalog::Record& rec = ctx_.table.current();

  if (stopped()) return false;
  const image::Params params = ctx_.work.paramsFromFile(path);
  rec.Width = params.width;
  rec.Height = params.height;
  if (isLongDecode(params)) ctx_.table.commitIfDue(/*longWorkAhead=*/true);

  if (stopped()) return false;
  queryFile(path);
  st.FolderBytes += st.CurrentFileBytes;

  if (stopped()) return false;
  decodeByFormat(path, params, s, /*announceUnknown=*/true);

  if (stopped()) return false;
  commonEnding(path, s.quality, /*query=*/false);
  return true;
}

void ThumbnailBuilder::refreshCurrentRecord(const QString& path, const ThumbSettings& s, const ListedFile& listed) {
  ctx_.table.edit();
  catalog::Record& rec = ctx_.table.current();
  const image::Params params = ctx_.work.paramsFromFile(path);
  rec.Width = params.width;
  rec.Height = params.height;
  if (isLongDecode(params)) ctx_.table.commitIfDue(/*longWorkAhead=*/true);
  decodeByFormat(path, params, s, /*announceUnknown=*/false);

  // An edited picture's thumbnail is rewritten in place; a lost one is made
  // again where the thumbnail rule puts it.
  QString thumbPath = rec.Filestore;
  if (thumbPath.isEmpty() || !fileExists(thumbPath))
    thumbPath = catalog::thumbnailPathFor(ctx_.programFolder, path, true);
  ctx_.state.ThumbPath = thumbPath;
  saveThumbnail(thumbPath, s.quality);
  rec.Filestore = thumbPath;
  rec.Filesize = listed.size;
  int date = 0, time = 0;
  packTimestamp(static_cast<std::time_t>(listed.mtime), &date, &time);
  rec.Date = date;
  rec.Time = time;
}

void ThumbnailBuilder::BuildNewThumbNail(const QString& path) {
  MainState& st = ctx_.state;
  const ThumbSettings s = ThumbSettings::read(ctx_.settings);
  st.LocateOptions = catalog::LocateOptions::none();
  ctx_.table.setSmallCacheMode(true);
  QString error;
  if (!ctx_.table.open(&error)) {
    ctx_.prompts.showError(error);
    return;
  }
  if (ctx_.table.isReadOnly()) return tellCatalogNotice(ctx_);
  if (ctx_.table.locate(path, st.LocateOptions)) return;  // catalogued already; the table stays open
  ctx_.table.append();
  ctx_.table.edit();

  const image::Params params = ctx_.work.paramsFromFile(path);
  bool decoded = false;
  if (params.format == Format::Jpeg)
    decoded = loadJpegForThumbnail(path, params.width, s.width);
  else if (params.format != Format::Unknown)
    decoded = ctx_.work.loadFromFile(path).ok;
  if (!decoded)
    usePlaceholder(s.width);
  else if (ctx_.work.width() > s.width && ctx_.work.height() > s.height)
    ctx_.work.resample(settings::read(ctx_.settings, keys::ThumbNailWidth), -1);

  reportedSaveFailure_ = false;
  commonEnding(path, s.quality);
  if (inShownFolder(path)) insertIntoGrid(path);
  ctx_.table.post();
  ctx_.table.close();
  tellCatalogNotice(ctx_);
}

void ThumbnailBuilder::UpDateThumbNail(const QString& path) {
  MainState& st = ctx_.state;
  const int quality = settings::read(ctx_.settings, keys::ThumbNailJpegQuality);
  const int shownCount = ctx_.lists.alive() ? static_cast<int>(ctx_.lists.FolderFiles->size()) : 0;
  st.LocateOptions = catalog::LocateOptions::ignoringCase();
  ctx_.table.setSmallCacheMode(true);
  QString error;
  if (!ctx_.table.open(&error)) {
    ctx_.prompts.showError(error);
    return;
  }
  if (ctx_.table.isReadOnly()) return tellCatalogNotice(ctx_);
  reportedSaveFailure_ = false;
  const int thumbWidth = settings::read(ctx_.settings, keys::ThumbNailWidth);

  // The picture's own record first. A record that differs only in letter case
  // is taken over only when its file is gone (the picture was renamed that
  // way); otherwise it belongs to another picture.
  bool found = ctx_.table.locate(path, catalog::LocateOptions::none());
  if (!found && ctx_.table.locate(path, st.LocateOptions))
    found = !fileExists(ctx_.table.current().Filename);

  const auto decode = [&] {
    if (loadKeepingScale(path, thumbWidth))
      ctx_.work.resample(thumbWidth, -1);
    else
      usePlaceholder(thumbWidth);
  };

  if (found) {
    catalog::Record& rec = ctx_.table.current();
    const long double oldSize = static_cast<long double>(rec.Filesize.value_or(0));
    ctx_.table.edit();
    decode();
    QString thumbPath = rec.Filestore;
    if (thumbPath.isEmpty()) thumbPath = catalog::thumbnailPathFor(ctx_.programFolder, path, false);
    forceDirectories(splitPath(thumbPath).folder());
    st.ThumbPath = thumbPath;
    saveThumbnail(thumbPath, quality);
    rec.Filestore = thumbPath;
    queryFile(path);
    rec.Filename = path;
    if (inShownFolder(path) && ctx_.lists.alive()) {
      const QStringList& files = *ctx_.lists.FolderFiles;
      int index = -1;
      for (int i = 0; i < shownCount && i < files.size(); ++i) {
        if (files[i] == path) {
          index = i;
          break;
        }
      }
      for (int i = 0; index < 0 && i < shownCount && i < files.size(); ++i) {
        if (files[i].compare(path, Qt::CaseInsensitive) == 0) index = i;
      }
      if (index >= 0) {
        ctx_.grid.deleteImage(index);
        ctx_.grid.insertImage(index, rec.Filestore);
        st.FolderBytes = st.FolderBytes - oldSize + st.CurrentFileBytes;
        ctx_.status.setPanelText(2, megabytesText(st.FolderBytes));
      }
    }
    ctx_.table.post();
    ctx_.table.close();
    return tellCatalogNotice(ctx_);
  }

  ctx_.table.append();
  ctx_.table.edit();
  decode();
  commonEnding(path, quality);
  if (inShownFolder(path)) insertIntoGrid(path);
  ctx_.table.post();
  ctx_.table.close();
  tellCatalogNotice(ctx_);
}

}  // namespace lvx
