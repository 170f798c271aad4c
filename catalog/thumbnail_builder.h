#pragma once
// Building one picture's thumbnail file and catalog record in the work image.
// The two published builders (`UpDateThumbNail`, `BuildNewThumbNail`) also keep
// the grid in step, through the shown folder, when the picture lies in it.

#include "catalog/catalog_table.h"
#include "catalog/shown_folder.h"
#include "platform/fs.h"
#include "platform/image/work_image.h"
#include "platform/ports.h"
#include "platform/settings/settings_store.h"
#include "state/main_state.h"

#include <QImage>
#include <QSize>
#include <cstdint>
#include <functional>
#include <optional>

namespace lvx {

// The settings a folder load reads once at its start.
struct ThumbSettings {
  int width = 100;
  int height = 100;
  int quality = 75;
  static ThumbSettings read(const settings::SettingsStore& store);
};

// What a build produced: the thumbnail file and the picture's size in bytes.
struct BuiltThumbnail {
  QString thumbPath;
  std::int64_t bytes = 0;
};

// The text shown when a folder load meets a picture of unknown format (the
// file's path follows it on a line of its own), and the box's offer.
inline const QString kFormatNotSupported =
    QStringLiteral("File Format Not Supported \n Please Contact Tarnwick");
inline const QString kQuietUnknownOption = QStringLiteral("Do not show this again while this folder loads");

// The first line of the box a folder load shows for a picture refused for its
// size (the image layer's reason and the file's path follow).
inline const QString kPictureNotDecoded = QStringLiteral("Picture Not Decoded, Shown As A Placeholder");

// A thumbnail's sides stay within this many thumbnail widths.
inline constexpr int kMaxSideInWidths = 10;

// The size a picture of `picture` is reduced to for a thumbnail `width` wide:
// the height follows the aspect ratio (truncated, at least 1), and both sides
// then stay within kMaxSideInWidths widths, keeping the aspect. One resample
// goes straight there, so a thin picture is never enlarged on the way.
QSize thumbnailSize(QSize picture, int width);

class ThumbnailBuilder {
 public:
  // `state` receives the names the other commands read (`QueryPath`,
  // `FileInfo`, `CurrentFileBytes`, `ThumbPath`, `LocateOptions`).
  ThumbnailBuilder(BuildState& state, catalog::CatalogTable& table, image::WorkImage& work,
                   const settings::SettingsStore& settings, IPrompts& prompts, ShownFolder& shown,
                   const QString& programFolder);

  // Rebuilds the thumbnail and record of a picture (or makes new ones), and
  // replaces or inserts its grid cell when it lies in the folder shown.
  void UpDateThumbNail(const QString& path);
  // Builds a thumbnail and record for a picture the catalog does not know;
  // does nothing when the catalog has a record for the exact path.
  void BuildNewThumbNail(const QString& path);

  // --- used by the folder load ---------------------------------------------------
  // A new load: a thumbnail that cannot be written is reported once per load,
  // and the unknown-format box shows until the user asks for quiet.
  // The lookup options a load leaves in the shared state (its own lookups
  // are exact whatever is there).
  void setLocateOptions(catalog::LocateOptions options) { state_.LocateOptions = options; }
  void beginLoad() {
    reportedSaveFailure_ = false;
    quietUnknown_ = false;
    quietRefused_ = false;
  }
  // Builds the thumbnail of `path`, which the catalog does not know: queries,
  // decodes by format, resamples, then appends a record, fills it and writes
  // the thumbnail (the record is left for the caller to post). `stopped` is
  // tested before every step; nothing (and no record) when the load was
  // stopped, the decode was interrupted or the picture is gone from the disk.
  std::optional<BuiltThumbnail> folderLoadBuild(const QString& path, const ThumbSettings& s,
                                                const std::function<bool()>& stopped);

  // Rebuilds the thumbnail of a catalogued picture that was edited since, or
  // whose thumbnail file is gone, and refreshes its record (found again by
  // its exact path after the decode), or fills a record being appended (a
  // picture new to the catalog). The record is left in edit state for
  // the caller to post; false when the decode was interrupted or the record
  // is gone, and then the record and its thumbnail are left as they were.
  bool refreshCurrentRecord(const QString& path, const ThumbSettings& s, const ListedFile& listed);

 private:
  // Decodes a JPEG for a thumbnail at the scale the rules choose from the
  // query's width, never enlarging a reduced decode of a picture that has the
  // pixels. Leaves the scale state as the rules set it.
  bool loadJpegForThumbnail(const QString& path, int queriedWidth, int thumbWidth);
  // Decodes at the current scale, but at full size when the reduced picture
  // would be narrower than the thumbnail (the scale state is kept).
  bool loadKeepingScale(const QString& path, int thumbWidth);
  void usePlaceholder(int thumbWidth);
  // Reduces the work image to thumbnailSize() of `thumbWidth` in one resample.
  void resampleToThumbnail(int thumbWidth);
  enum class Decoded { Pixels, Placeholder, Interrupted };
  // Decodes by the folder load's format table, resamples as it says, and
  // falls back to the placeholder; `announce` shows the message of an
  // unknown format or a picture refused for its size.
  Decoded decodeByFormat(const QString& path, const image::Params& params, const ThumbSettings& s, bool announce);
  // Whether the work image's interrupt has stopped a decode or resample.
  bool interrupted() const;
  // Keeps both sides of the thumbnail within kMaxSideInWidths thumbnail
  // widths (a 60 x 70000 strip, a 70000 x 60 panorama), keeping the aspect.
  void limitSize(int thumbWidth);
  bool saveThumbnail(const QString& thumbPath, int quality);
  // The ending every build shares: the work image, kept within the size
  // limit, is written as the thumbnail file `thumbPath`, and the record names
  // that file, the picture and its date taken. The file's size and times are
  // the caller's to note.
  void writeThumbnail(catalog::Record& rec, const QString& path, const QString& thumbPath, int quality,
                      int thumbWidth);
  // A new record's ending: the thumbnail where the thumbnail rule puts it,
  // and (`queryFile`) the file's size and times.
  void commonEnding(const QString& path, int quality, int thumbWidth, bool queryFile = true);
  // The directory query; false when the picture is not there.
  bool queryFile(const QString& path);
  // What a directory query found, into the state and the current record.
  void noteQuery(const QString& path, const FileInfo& info);
  bool openTable();
  // What the catalog has to tell the user (records it could not store, a
  // read-only program folder, a damaged catalog set aside), once.
  void tellCatalogNotice();

  BuildState& state_;
  catalog::CatalogTable& table_;
  image::WorkImage& work_;
  const settings::SettingsStore& settings_;
  IPrompts& prompts_;
  ShownFolder& shown_;
  QString programFolder_;
  bool reportedSaveFailure_ = false;
  bool quietUnknown_ = false;
  bool quietRefused_ = false;
  image::Status lastLoad_;  // the last decode's outcome
};

}  // namespace lvx
