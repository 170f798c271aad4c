#include "catalog/folder_loader.h"

#include "catalog/catalog_notice.h"
#include "catalog/thumbnail_pipeline.h"
#include "platform/settings/settings_keys.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>

namespace lvx {

namespace keys = settings::keys;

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

namespace {

// Folders of fewer pictures are not worth a thread for their thumbnail files.
constexpr int kFilesAheadFrom = 256;

// What the grid's order compares, from the listing and the record.
PictureFacts factsOf(const ListedFile& listed, const catalog::Record& rec) {
  PictureFacts facts = PictureFacts::of(listed);
  readTakenField(rec.Spare, &facts);
  return facts;
}

}  // namespace

FolderLoader::FolderLoader(LoadState& state, const ScanState& scan, ShownFolder& shown, FileListBox& fileList,
                           catalog::CatalogTable& table, image::WorkImage& work, settings::SettingsStore& settings, ThumbnailBuilder& builder,
                           LoadPorts ports, const QString& programFolder)
    : state_(state),
      scan_(scan),
      shown_(shown),
      fileList_(fileList),
      table_(table),
      work_(work),
      settings_(settings),
      builder_(builder),
      ports_(ports),
      programFolder_(programFolder) {}

void FolderLoader::selectionChanging() { state_.StopLoading = 1; }

void FolderLoader::finish() {
  LoadState& st = state_;
  st.StatusText = st.FilesText;
  ports_.status.setPanelText(1, st.StatusText);
  ports_.status.setPanelText(2, megabytesText(st.FolderBytes));
  ports_.progress.setPosition(0);
}

void FolderLoader::selectionChanged() {
  if (decoding_) {
    // Inside a decode's message serving: that load stops at once, and this
    // one runs when it has returned.
    state_.StopLoading = 1;
    loadWaiting_ = true;
    return;
  }
  load();
  while (loadWaiting_ && shown_.alive()) {
    loadWaiting_ = false;
    load();
  }
}

void FolderLoader::load() {
  LoadState& st = state_;
  table_.setDatabase(programFolder_);
  const QString folder = ports_.tree.selectedFolder();
  const ThumbSettings s = ThumbSettings::read(settings_);
  if (folder.isEmpty()) return;     // a node without a file-system path
  if (!shown_.alive()) return;      // the window has closed
  settings::write(settings_, keys::LastDir, folder);

  // A load started inside one of this load's message-serving calls replaces
  // everything this one set up; so does the close event.
  const int generation = ++generation_;
  // The folder watch changes nothing while this load works on a picture,
  // only while it serves messages between pictures.
  const ShownFolder::Hold hold(shown_);
  const auto superseded = [&] { return generation != generation_ || !shown_.alive(); };

  ports_.progress.setPosition(0);
  st.ScanIndex = 0;
  // Every lookup of this load is exact, whatever a command run inside one of
  // its message-serving calls leaves in LocateOptions.
  const catalog::LocateOptions lookup = catalog::LocateOptions::none();
  builder_.setLocateOptions(lookup);
  shown_.reset(folder);
  ports_.preview.clear();
  ports_.pump.processEvents();
  if (superseded()) return finish();
  ports_.preview.setBackgroundWhite();
  ports_.pump.processEvents();
  if (superseded()) return finish();
  ports_.preview.clear();
  work_.setJpegScale(image::JpegScale::Quarter);
  ports_.status.setPanelText(1, QString());
  ports_.status.setPanelText(2, QString());
  if (scan_.ScanRunning != 1) ports_.status.setPanelText(3, QString());
  st.StopLoading = 0;
  shown_.countFiles();
  ports_.progress.setMaximum(fileList_.count());
  table_.setSmallCacheMode(true);
  QString error;
  if (!table_.open(&error)) {
    ports_.prompts.showError(error);
    st.StopLoading = 1;
    return finish();
  }
  builder_.beginLoad();
  // With more than one core, the pictures the catalog does not know are
  // decoded ahead on worker threads; the builds below take what they made.
  const std::unique_ptr<ThumbnailPipeline> ahead = ThumbnailPipeline::create(settings_, folderLoadRecipe(s));
  const image::WorkAheadScope aheadScope(work_, ahead.get());
  std::unordered_set<QString> lookedAhead;
  // A large folder's thumbnail files are looked for ahead, on a worker.
  std::unique_ptr<ThumbnailFilesAhead> filesAhead;
  if (fileList_.count() >= kFilesAheadFrom && thumbnailThreads(settings_) > 1) {
    std::vector<QString> names;
    names.reserve(static_cast<std::size_t>(fileList_.count()));
    for (const ListedFile& f : fileList_.items) names.push_back(f.name);
    filesAhead = std::make_unique<ThumbnailFilesAhead>(programFolder_, shown_.folder(), std::move(names));
  }
  // Names the next few pictures the catalog does not know. The catalog's
  // cursor moves: called only where the current record is not used after.
  const auto lookAhead = [&] {
    if (!ahead) return;
    ahead->reached(st.CurrentFile);
    const int end = std::min(fileList_.count(), st.ScanIndex + 1 + ahead->depth());
    for (int i = st.ScanIndex + 1; i < end && ahead->hasRoom(); ++i) {
      const QString path = shown_.folder() + fileList_.items[static_cast<std::size_t>(i)].name;
      if (lookedAhead.insert(path).second && !table_.locate(path, lookup)) ahead->prepare(path);
    }
  };
  // What the catalog has to tell (a read-only program folder, a damaged
  // catalog set aside, records it could not store), once, between pictures.
  const auto tellCatalogNotice = [&] {
    catalog::tellCatalogNotices(table_, ports_.prompts);
  };
  tellCatalogNotice();

  const auto stopped = [&] { return st.StopLoading == 1; };
  // A long decode serves messages between its rows (at most every 10 ms), so
  // typed keys, a new selection and the close request are answered at once;
  // they stop it through StopLoading. Only this load's own builds do; a
  // command run between pictures decodes without serving messages.
  image::Interrupt interrupt([&] {
    ports_.pump.processEvents();
    return stopped() || superseded();
  });
  const auto decoding = [&](auto&& build) {
    const image::InterruptScope scope(work_, interrupt);
    const bool before = std::exchange(decoding_, true);
    auto result = build();
    decoding_ = before;
    return result;
  };
  // A listed picture that is gone from the disk leaves the list quietly; the
  // next entry moves up to ScanIndex.
  const auto dropVanished = [&](const QString& name) {
    fileList_.remove(name);
    shown_.countFiles();
  };
  // Drops the record of a picture whose build was stopped or overtaken: it
  // is never kept half filled.
  const auto abandon = [&] {
    if (table_.state() == catalog::CatalogTable::State::Append) table_.cancel();
  };

  // Where the load stands is the last name it reached: commands run inside
  // the message-serving calls may remove names before it or add names
  // anywhere, which moves the entries under ScanIndex.
  std::optional<ListedFile> last;
  const std::uint64_t startRevision = shown_.revision();
  std::uint64_t seenRevision = startRevision;
  std::uint64_t seenSort = shown_.sortRevision();

  while (!stopped()) {
    if (st.ScanIndex >= fileList_.count()) st.StopLoading = 1;
    table_.commitIfDue();  // no posted record waits long, even while messages are served
    {
      const ShownFolder::Release serving(shown_);
      image::runDeferredWork();  // what waited for the last picture's decode
      ports_.loopPump.processEvents();
    }
    if (stopped()) break;
    if (shown_.revision() != seenRevision) {
      seenRevision = shown_.revision();
      // After a sort the walk starts again from the top, passing over what is shown.
      if (shown_.sortRevision() != seenSort) last.reset();
      seenSort = shown_.sortRevision();
      st.ScanIndex = last ? fileList_.indexAfter(*last) : 0;
    }
    if (st.ScanIndex >= fileList_.count()) {
      st.StopLoading = 1;
      break;
    }
    const ListedFile listed = fileList_.items[static_cast<std::size_t>(st.ScanIndex)];
    // A command run while a build served messages may change the folder: the
    // load then finds its place again and comes back to this picture.
    const std::optional<ListedFile> lastBefore = std::exchange(last, listed);
    const auto folderChangedDuringBuild = [&] { return shown_.revision() != seenRevision; };
    st.CurrentFile = shown_.folder() + listed.name;
    if (stopped()) break;
    // A picture a command showed meanwhile (renamed to this name, rebuilt)
    // has its cell already.
    if (seenRevision != startRevision && shown_.indexOf(st.CurrentFile) >= 0) {
      ++st.ScanIndex;
      continue;
    }
    table_.open();  // a command run inside the pump may have closed it
    builder_.setLocateOptions(lookup);
    if (table_.locate(st.CurrentFile, lookup)) {
      if (stopped()) break;
      ports_.progress.setPosition(st.ScanIndex + 1);
      catalog::Record& rec = table_.current();
      bool hasThumbnail =
          filesAhead ? filesAhead->exists(st.ScanIndex, listed.name, rec.Filestore) : fileExists(rec.Filestore);
      if ((!hasThumbnail || recordIsStale(rec, listed)) && !table_.isReadOnly()) {
        // Only a picture about to be decoded is looked for again: a catalogued
        // one shows from the catalog without touching the file a second time.
        if (!fileExists(st.CurrentFile)) {  // deleted by another program since the listing
          dropVanished(listed.name);
          continue;
        }
        const bool refreshed = decoding([&] { return builder_.refreshCurrentRecord(st.CurrentFile, s, listed); });
        if (stopped() || superseded() || folderChangedDuringBuild()) {
          if (refreshed) table_.cancel();
          if (stopped() || superseded()) break;
          last = lastBefore;
          continue;
        }
        if (!refreshed) {  // its record is gone: the next load builds it anew
          ++st.ScanIndex;
          continue;
        }
        table_.post();
        hasThumbnail = fileExists(rec.Filestore);
      }
      if (hasThumbnail) {
        shown_.add(st.CurrentFile, rec.Filestore, factsOf(listed, rec));
        shown_.addBytes(rec.Filesize.value_or(0));
      }
    } else if (table_.isReadOnly()) {
      // Nothing new can be stored: only what the catalog has is shown.
      ports_.progress.setPosition(st.ScanIndex + 1);
    } else {
      if (stopped()) break;
      ports_.progress.setPosition(st.ScanIndex + 1);
      if (stopped()) break;
      lookAhead();
      const std::optional<BuiltThumbnail> built =
          decoding([&] { return builder_.folderLoadBuild(st.CurrentFile, s, stopped); });
      if (!built) {
        abandon();
        if (stopped() || superseded()) break;
        if (folderChangedDuringBuild()) {
          last = lastBefore;
          continue;
        }
        dropVanished(listed.name);
        continue;
      }
      if (folderChangedDuringBuild()) {
        abandon();
        last = lastBefore;
        continue;
      }
      shown_.addBytes(built->bytes);
      if (fileExists(built->thumbPath)) shown_.add(st.CurrentFile, built->thumbPath, factsOf(listed, table_.current()));
      table_.post();
    }
    tellCatalogNotice();
    ++st.ScanIndex;
    if (stopped()) break;
  }

  if (!superseded() && table_.isOpen()) {
    table_.flushBuffers();
    tellCatalogNotice();
  }
  finish();
  image::runDeferredWork();
  if (!superseded() && !fileList_.unreadableNames.isEmpty())
    ports_.prompts.showMessage(unreadableNamesText(fileList_.unreadableNames));
}

void makeThumbnailsSmaller(IThumbGrid& grid, settings::SettingsStore& settings) {
  const int w = grid.thumbWidth();
  if (w < 52 || w > 150) return;
  grid.setThumbSize(w - 5, grid.thumbHeight() - 5);
  settings::write(settings, keys::ThumbNailWidth, grid.thumbWidth());
  settings::write(settings, keys::ThumbNailHeight, grid.thumbHeight());
}

void makeThumbnailsLarger(IThumbGrid& grid, settings::SettingsStore& settings) {
  const int w = grid.thumbWidth();
  if (w < 50 || w > 148) return;
  grid.setThumbSize(w + 5, grid.thumbHeight() + 5);
  settings::write(settings, keys::ThumbNailWidth, grid.thumbWidth());
  settings::write(settings, keys::ThumbNailHeight, grid.thumbHeight());
}

}  // namespace lvx
