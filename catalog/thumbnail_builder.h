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

// A thumbnail's sides stay within this many thumbnail widths.
inline constexpr int kMaxSideInWidths = 10;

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
  }
  // Fills the freshly appended record of `path`: queries, decodes by format,
  // resamples and writes the thumbnail. `stopped` is tested before every step;
  // nothing when the load was stopped or the picture is gone from the disk
  // (the record must not be posted either way).
  std::optional<BuiltThumbnail> folderLoadBuild(const QString& path, const ThumbSettings& s,
                                                const std::function<bool()>& stopped);

  // Rebuilds the thumbnail of the current record (a catalogued picture that was
  // edited since, or whose thumbnail file is gone) and refreshes its fields.
  // The record is left in edit state for the caller to post.
  void refreshCurrentRecord(const QString& path, const ThumbSettings& s, const ListedFile& listed);

 private:
  // Decodes a JPEG for a thumbnail at the scale the rules choose from the
  // query's width, never enlarging a reduced decode of a picture that has the
  // pixels. Leaves the scale state as the rules set it.
  bool loadJpegForThumbnail(const QString& path, int queriedWidth, int thumbWidth);
  // Decodes at the current scale, but at full size when the reduced picture
  // would be narrower than the thumbnail (the scale state is kept).
  bool loadKeepingScale(const QString& path, int thumbWidth);
  void usePlaceholder(int thumbWidth);
  // Decodes by the folder load's format table, resamples as it says, and
  // falls back to the placeholder; `announceUnknown` shows the message.
  // True when the picture's own pixels are in the work image.
  bool decodeByFormat(const QString& path, const image::Params& params, const ThumbSettings& s,
                      bool announceUnknown);
  // Keeps both sides of the thumbnail within kMaxSideInWidths thumbnail
  // widths (a 60 x 70000 strip, a 70000 x 60 panorama), keeping the aspect.
  void limitSize(int thumbWidth);
  // Writes the thumbnail file and the record's fields (steps shared by all builders).
  bool saveThumbnail(const QString& thumbPath, int quality);
  void commonEnding(const QString& path, int quality, int thumbWidth, bool queryFile = true);
  // The directory query; false when the picture is not there.
  bool queryFile(const QString& path);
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
};

}  // namespace lvx
