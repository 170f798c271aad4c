#include "catalog/folder_loader.h"

namespace lvx {

FolderLoader::FolderLoader(BrowserContext& ctx, ThumbnailBuilder& builder) : ctx_(ctx), builder_(builder) {}
void FolderLoader::selectionChanging() { ctx_.state.StopLoading = 1; }
void FolderLoader::selectionChanged() {}
void FolderLoader::makeThumbnailsSmaller() {}
void FolderLoader::makeThumbnailsLarger() {}

}  // namespace lvx
