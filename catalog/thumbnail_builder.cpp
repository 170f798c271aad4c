#include "catalog/thumbnail_builder.h"

namespace lvx {

ThumbnailBuilder::ThumbnailBuilder(BrowserContext& ctx) : ctx_(ctx) {}
void ThumbnailBuilder::UpDateThumbNail(const QString&) {}
void ThumbnailBuilder::BuildNewThumbNail(const QString&) {}

}  // namespace lvx
