#include "catalog/folder_loader.h"

#include "platform/settings/settings_keys.h"

namespace lvx {

namespace keys = settings::keys;

namespace {

// True when the picture on disk is not the one the record describes: its size
// or its last-write time changed. A shift of exactly one hour is the same
// instant seen across a daylight-saving change, not an edit.
bool recordIsStale(const catalog::Record& rec, const ListedFile& listed) {
  if (rec.Filesize && *rec.Filesize != listed.size) return true;
  if (!rec.Date || !rec.Time) return false;
  for (const std::time_t shift : {0, -3600, 3600}) {
    int date = 0, time = 0;
    packTimestamp(static_cast<std::time_t>(listed.mtime) + shift, &date, &time);
    if (date == *rec.Date && time == *rec.Time) return false;
  }
  return true;
}

}  // namespace

FolderLoader::FolderLoader(BrowserContext& ctx, ThumbnailBuilder& builder) : ctx_(ctx), builder_(builder) {}

void FolderLoader::selectionChanging() { ctx_.state.StopLoading = 1; }

void FolderLoader::finish() {
  MainState& st = ctx_.state;
  st.StatusText = st.FilesText;
  ctx_.status.setPanelText(1, st.StatusText);
  ctx_.status.setPanelText(2, megabytesText(st.FolderBytes));
  ctx_.progress.setPosition(0);
}

void FolderLoader::selectionChanged() {
  MainState& st = ctx_.state;
  ctx_.table.setDatabase(ctx_.programFolder);
  const QString folder = ctx_.tree.selectedFolder();
  const ThumbSettings s = ThumbSettings::read(ctx_.settings);
  if (folder.isEmpty()) return;      // a node without a file-system path
  if (!ctx_.lists.alive()) return;   // the window has closed
  settings::write(ctx_.settings, keys::LastDir, folder);

  // A load started inside one of this load's message-serving calls replaces
  // everything this one set up; so does the close event.
  const int generation = ++generation_;
  const auto superseded = [&] { return generation != generation_ || !ctx_.lists.alive(); };

  ctx_.progress.setPosition(0);
  st.FolderBytes = 0;
  ctx_.lists.FolderFileCount = 0;
  st.ScanIndex = 0;
  st.LocateOptions = catalog::LocateOptions::none();
  ctx_.fileList.fill(folder);
  ctx_.grid.clear();
  ctx_.preview.clear();
  ctx_.pump.processEvents();
  if (superseded()) return finish();
  ctx_.preview.setBackgroundWhite();
  ctx_.pump.processEvents();
  if (superseded()) return finish();
  ctx_.preview.clear();
  ctx_.work.setJpegScale(image::JpegScale::Quarter);
  ctx_.status.setPanelText(1, QString());
  ctx_.status.setPanelText(2, QString());
  if (st.ScanRunning != 1) ctx_.status.setPanelText(3, QString());
  st.StopLoading = 0;
  ctx_.lists.FolderFileCount = ctx_.fileList.count();
  ctx_.progress.setMaximum(ctx_.lists.FolderFileCount);
  st.FilesText = filesText(ctx_.lists.FolderFileCount);
  ctx_.lists.FolderFiles->clear();
  ctx_.table.setSmallCacheMode(true);
  QString error;
  if (!ctx_.table.open(&error)) {
    ctx_.prompts.showError(error);
    st.StopLoading = 1;
    return finish();
  }
  builder_.beginLoad();
  // What the catalog has to tell (a read-only program folder, a damaged
  // catalog set aside, records it could not store), once, between pictures.
  const auto tellCatalogNotice = [&] {
    if (ctx_.table.hasNotice()) ctx_.prompts.showError(ctx_.table.takeNotice());
  };
  tellCatalogNotice();

  const auto stopped = [&] { return st.StopLoading == 1; };
  // Drops the record of a picture whose load was stopped: it is never kept
  // half filled.
  const auto abandon = [&] {
    if (ctx_.table.state() == catalog::CatalogTable::State::Append) ctx_.table.cancel();
  };

  while (!stopped()) {
    // A command run inside the pump may have shortened the file list.
    if (st.ScanIndex >= ctx_.lists.FolderFileCount || st.ScanIndex >= ctx_.fileList.count())
      st.StopLoading = 1;
    ctx_.table.commitIfDue();  // no posted record waits long, even while messages are served
    ctx_.pump.processEvents();
    if (stopped()) break;
    const ListedFile listed = ctx_.fileList.items[static_cast<std::size_t>(st.ScanIndex)];
    st.CurrentFile = ctx_.tree.selectedFolder() + listed.name;
    if (stopped()) break;
    ctx_.table.open();  // a command run inside the pump may have closed it
    if (ctx_.table.locate(st.CurrentFile, st.LocateOptions)) {
      if (stopped()) break;
      ctx_.progress.setPosition(st.ScanIndex + 1);
      catalog::Record& rec = ctx_.table.current();
      bool hasThumbnail = fileExists(rec.Filestore);
      if ((!hasThumbnail || recordIsStale(rec, listed)) && !ctx_.table.isReadOnly()) {
        builder_.refreshCurrentRecord(st.CurrentFile, s, listed);
        ctx_.table.post();
        hasThumbnail = fileExists(rec.Filestore);
      }
      if (hasThumbnail) {
        ctx_.grid.appendImage(rec.Filestore);
        st.FolderBytes += static_cast<long double>(rec.Filesize.value_or(0));
        ctx_.lists.FolderFiles->append(st.CurrentFile);
      }
    } else if (ctx_.table.isReadOnly()) {
      // Nothing new can be stored: only what the catalog has is shown.
      ctx_.progress.setPosition(st.ScanIndex + 1);
    } else {
      if (stopped()) break;
      ctx_.progress.setPosition(st.ScanIndex + 1);
      if (stopped()) break;
      ctx_.table.append();
      ctx_.table.edit();
      if (!builder_.folderLoadBuild(s, stopped)) {
        abandon();
        break;
      }
      if (fileExists(st.ThumbPath)) {
        ctx_.lists.FolderFiles->append(st.CurrentFile);
        ctx_.grid.appendImage(st.ThumbPath);
      }
      ctx_.table.post();
    }
    tellCatalogNotice();
    ++st.ScanIndex;
    if (stopped()) break;
  }

  if (!superseded() && ctx_.table.isOpen()) {
    ctx_.table.flushBuffers();
    tellCatalogNotice();
  }
  finish();
}

void FolderLoader::makeThumbnailsSmaller() {
  const int w = ctx_.grid.thumbWidth();
  if (w < 52 || w > 150) return;
  ctx_.grid.setThumbSize(w - 5, ctx_.grid.thumbHeight() - 5);
  settings::write(ctx_.settings, keys::ThumbNailWidth, ctx_.grid.thumbWidth());
  settings::write(ctx_.settings, keys::ThumbNailHeight, ctx_.grid.thumbHeight());
}

void FolderLoader::makeThumbnailsLarger() {
  const int w = ctx_.grid.thumbWidth();
  if (w < 50 || w > 148) return;
  ctx_.grid.setThumbSize(w + 5, ctx_.grid.thumbHeight() + 5);
  settings::write(ctx_.settings, keys::ThumbNailWidth, ctx_.grid.thumbWidth());
  settings::write(ctx_.settings, keys::ThumbNailHeight, ctx_.grid.thumbHeight());
}

}  // namespace lvx
