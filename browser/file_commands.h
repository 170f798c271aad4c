#pragma once
// The commands that act on one picture or folder: rename, new folder, copy to
// clipboard, rebuild one thumbnail, file properties, and the folder tree's
// context menu (which shows the chosen verb and never runs it).

#include "browser/dialogs.h"
#include "catalog/browser_context.h"
#include "catalog/thumbnail_builder.h"

namespace lvx {

inline const QString kTargetExists = QStringLiteral("Target FileName already exists\nCannot create file");
inline const QString kCouldNotCreate = QStringLiteral("Could not create file, Unknown error.");

// Moves `from` to `to` in the same folder, never replacing an existing file,
// also not when one appears meanwhile: there is no moment with two copies and
// nothing is lost when the disk is full. False with errno set on failure.
bool renameNoReplace(const QString& from, const QString& to);

class FileCommands {
 public:
  FileCommands(BrowserContext& ctx, ThumbnailBuilder& builder, IRenameDialog& renameDialog,
               IPropertiesDialog& propertiesDialog);

  void rename();                 // "Rename"
  void newFolder();              // "&New Folder"
  void copyToClipboard();        // "&Copy To Clipboard"
  void buildThumbnail();         // "Build Thumbnail"
  void properties();             // "Properties"
  // A command picked from the folder tree's context menu: shown, not run.
  void treeContextMenuSelect(const QString& verb, bool& execute);

 private:
  BrowserContext& ctx_;
  ThumbnailBuilder& builder_;
  IRenameDialog& renameDialog_;
  IPropertiesDialog& propertiesDialog_;
};

}  // namespace lvx
