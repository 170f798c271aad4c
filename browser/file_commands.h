#pragma once
// The commands that act on one picture or folder: rename, new folder, copy to
// clipboard, rebuild one thumbnail, file properties, and the folder tree's
// context menu (open, new folder, rename).

#include "browser/dialogs.h"
#include "browser/selection.h"
#include "catalog/catalog_table.h"
#include "catalog/shown_folder.h"
#include "catalog/thumbnail_builder.h"
#include "platform/image/work_image.h"
#include "platform/keep_aside.h"
#include "platform/ports.h"

namespace lvx {

inline const QString kTargetExists = QStringLiteral("Target FileName already exists\nCannot create file");
inline const QString kCouldNotCreate = QStringLiteral("Could not create file, Unknown error.");
inline const QString kCouldNotCreateFolder = QStringLiteral("Could not create the folder");
// %1: the folder's name.
inline const QString kTrashFolderQuestion =
    QStringLiteral("Move the folder %1 and everything in it to the trash?\nIts pictures' thumbnails stay in the "
                   "catalog until Remove Orphans clears them.");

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
  // A command picked from the context menu of `folder` in the folder tree.
  // "open" and "rename" are left to the tree (`execute` stays true); "newfolder"
  // makes a folder inside `folder` as New Folder does, reporting a failure;
  // "trash" moves the folder, after a question, into the desktop's trash (the
  // parent is shown first when the folder shown goes with it); any other
  // verb does nothing.
  void treeContextMenuSelect(const QString& verb, const QString& folder, bool& execute);

 private:
  void newFolderIn(const QString& parent);
  void folderToTrash(const QString& folder);

  ShownFolder& shown_;
  catalog::CatalogTable& table_;
  ThumbnailBuilder& builder_;
  image::WorkImage& work_;
  SelectionPreview& selection_;
  Ports ports_;
};

}  // namespace lvx
