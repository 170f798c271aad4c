#pragma once
// The commands that act on one picture or folder: rename, new folder, copy to
// clipboard, rebuild one thumbnail, file properties, and the folder tree's
// context menu (which shows the chosen verb and never runs it).

#include "browser/dialogs.h"
#include "browser/selection.h"
#include "catalog/catalog_table.h"
#include "catalog/shown_folder.h"
#include "catalog/thumbnail_builder.h"
#include "platform/image/work_image.h"
#include "platform/ports.h"

namespace lvx {

inline const QString kTargetExists = QStringLiteral("Target FileName already exists\nCannot create file");
inline const QString kCouldNotCreate = QStringLiteral("Could not create file, Unknown error.");
inline const QString kCouldNotCreateFolder = QStringLiteral("Could not create the folder");

// Moves `from` to `to` in the same folder, never replacing an existing file,
// also not when one appears meanwhile: there is no moment with two copies and
// nothing is lost when the disk is full. False with errno set on failure.
bool renameNoReplace(const QString& from, const QString& to);

class FileCommands {
 public:
  // The window parts the commands talk to.
  struct Ports {
    IFolderTree& tree;
    IClipboard& clipboard;
    IPrompts& prompts;
    IRenameDialog& renameDialog;
    IPropertiesDialog& propertiesDialog;
  };

  FileCommands(ShownFolder& shown, catalog::CatalogTable& table, ThumbnailBuilder& builder, image::WorkImage& work,
               SelectionPreview& selection, Ports ports);

  void rename();                 // "Rename"
  void newFolder();              // "&New Folder"
  void copyToClipboard();        // "&Copy To Clipboard"
  void buildThumbnail();         // "Build Thumbnail"
  void properties();             // "Properties"
  // A command picked from the folder tree's context menu: shown, not run.
  void treeContextMenuSelect(const QString& verb, bool& execute);

 private:
  ShownFolder& shown_;
  catalog::CatalogTable& table_;
  ThumbnailBuilder& builder_;
  image::WorkImage& work_;
  SelectionPreview& selection_;
  Ports ports_;
};

}  // namespace lvx
