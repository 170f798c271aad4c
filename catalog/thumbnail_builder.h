#pragma once
// Building one picture's thumbnail file and catalog record in the work image,
// and keeping the grid, the folder's lists and the status bar in step.

#include "catalog/browser_context.h"

namespace lvx {

class ThumbnailBuilder {
 public:
  explicit ThumbnailBuilder(BrowserContext& ctx);

  // Rebuilds the thumbnail and record of a picture (or makes new ones), and
  // replaces or inserts its grid cell when it lies in the folder shown.
  void UpDateThumbNail(const QString& path);
  // Builds a thumbnail and record for a picture the catalog does not know.
  void BuildNewThumbNail(const QString& path);

 private:
  BrowserContext& ctx_;
};

}  // namespace lvx
