#pragma once
// Thumbnails ▸ Remove Orphans: deletes the catalog records of pictures that no
// longer exist, each with its thumbnail file, under a progress dialog whose
// Cancel button (or closing it) stops the walk.

#include "catalog/catalog_table.h"
#include "catalog/main_state.h"
#include "platform/ports.h"

#include <QString>

namespace lvx {

inline const QString kScanningForOrphans = QStringLiteral("Scanning For Orphans");

class OrphanRemoval {
 public:
  // `state` carries OrphanStop (set by the dialog) and CatalogRecordCount;
  // thumbnail files are only ever deleted inside `programFolder`'s
  // "ThumbNails/" folder.
  OrphanRemoval(MainState& state, catalog::CatalogTable& table, IProgressDialog& dialog, IMessagePump& pump,
                IPrompts& prompts, const QString& programFolder);

  struct Result {
    int examined = 0;  // records looked at
    int removed = 0;   // records deleted
    bool stopped = false;
  };
  // Opens the catalog, walks it under the dialog, then flushes and closes it.
  // A second start while a walk runs does nothing.
  Result run();

 private:
  void removeThumbnail(const QString& path) const;

  MainState& state_;
  catalog::CatalogTable& table_;
  IProgressDialog& dialog_;
  IMessagePump& pump_;
  IPrompts& prompts_;
  QString thumbnailStore_;  // <program folder>/ThumbNails/
  bool running_ = false;
};

}  // namespace lvx
