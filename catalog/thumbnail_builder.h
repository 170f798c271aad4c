#pragma once
// Building one picture's thumbnail file and catalog record in the work image,
// and keeping the grid, the folder's lists and the status bar in step.

#include "catalog/browser_context.h"

#include <QImage>
#include <functional>

namespace lvx {

// The settings a folder load reads once at its start.
struct ThumbSettings {
  int width = 100;
  int height = 100;
  int quality = 75;
  static ThumbSettings read(const settings::SettingsStore& store);
};

// The text shown when a folder load meets a picture of unknown format.
inline const QString kFormatNotSupported =
    QStringLiteral("File Format Not Supported \n Please Contact Tarnwick");

class ThumbnailBuilder {
 public:
  explicit ThumbnailBuilder(BrowserContext& ctx);

  // Rebuilds the thumbnail and record of a picture (or makes new ones), and
  // replaces or inserts its grid cell when it lies in the folder shown.
  void UpDateThumbNail(const QString& path);
  // Builds a thumbnail and record for a picture the catalog does not know;
  // does nothing when the catalog has a record for the exact path.
  void BuildNewThumbNail(const QString& path);

  // --- used by the folder load -----------------------------------------------
  // A new load: a thumbnail that cannot be written is reported once per load.
  void beginLoad() { reportedSaveFailure_ = false; }
  // Fills the freshly appended record of `state.CurrentFile`: queries, decodes
  // by format, resamples and writes the thumbnail. `stopped` is tested before
  // every step; false when the load was stopped (the record must not be posted).
  bool folderLoadBuild(const ThumbSettings& s, const std::function<bool()>& stopped);

  // Rebuilds the thumbnail of the current record (a catalogued picture that was
  // edited since, or whose thumbnail file is gone) and refreshes its fields.
  // The record is left in edit state for the caller to post.
  void refreshCurrentRecord(const QString& path, const ThumbSettings& s, const ListedFile& listed);

  // A neutral picture for pictures that cannot be decoded.
  static QImage placeholder(int width);

 private:
  enum class Decode { Ok, Failed, UnknownFormat, OtherFormat };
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
  void decodeByFormat(const QString& path, const image::Params& params, const ThumbSettings& s,
                      bool announceUnknown);
  // Writes the thumbnail file and the record's fields (steps shared by all builders).
  bool saveThumbnail(const QString& thumbPath, int quality);
  void commonEnding(const QString& path, int quality, bool queryFile = true);
  void queryFile(const QString& path);
  void insertIntoGrid(const QString& path);
  bool inShownFolder(const QString& path) const;

  BrowserContext& ctx_;
  bool reportedSaveFailure_ = false;
};

}  // namespace lvx
