#pragma once
// Thumbnails ▸ Remove Orphans: deletes the catalog records of pictures that no
// longer exist, each with its thumbnail file, under a progress dialog whose
// Cancel button (or closing it) stops the walk. A picture is gone only when
// the system says there is no such file (or no such folder on its way); one
// that cannot be looked at (no permission, an I/O error, ...) keeps its
// record. A walk that ends early or meets such pictures says so at the end.

#include "catalog/catalog_table.h"
#include "platform/ports.h"
#include "state/main_state.h"

#include <QString>

namespace lvx {

inline const QString kScanningForOrphans = QStringLiteral("Scanning For Orphans");

class OrphanRemoval {
 public:
  // `state` carries OrphanStop (set by the dialog) and CatalogRecordCount;
  // thumbnail files are only ever deleted inside `programFolder`'s
  // "ThumbNails/" folder.
  OrphanRemoval(OrphanState& state, catalog::CatalogTable& table, IProgressDialog& dialog, IMessagePump& pump,
                IPrompts& prompts, const QString& programFolder);

  struct Result {
    int examined = 0;     // records looked at
    int removed = 0;      // records deleted
    int unchecked = 0;    // pictures that could not be looked at; their records stay
    bool stopped = false;  // by the dialog
    bool cutShort = false;  // ended before the last record (stopped, or the catalog was closed meanwhile)
  };
  // Opens the catalog, walks it under the dialog, then flushes and closes it.
  // A second start while a walk runs does nothing.
  Result run();

  // What a walk that ended early, met pictures it could not look at, or could
  // not delete a record has to say; empty when there is nothing to tell.
  static QString endMessage(const Result& result, const QString& firstUnchecked, const QString& uncheckedReason,
                            const QString& failedPath);

 private:
  void removeThumbnail(const QString& path) const;

  OrphanState& state_;
  catalog::CatalogTable& table_;
  IProgressDialog& dialog_;
  IMessagePump& pump_;
  IPrompts& prompts_;
  QString thumbnailStore_;  // <program folder>/ThumbNails/
  bool running_ = false;
};

}  // namespace lvx
