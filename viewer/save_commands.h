#pragma once
// "&File" > "&Save" and "&Save As" of the viewer.

#include "platform/ports.h"
#include "platform/settings/settings_store.h"
#include "viewer/viewer_document.h"
#include "viewer/viewer_ports.h"

#include <functional>

namespace lvx::viewer {

// Save of a picture opened from a metafile: there is no metafile writer.
inline const QString kMetafileNotSaved =
    QStringLiteral("Metafiles (WMF, EMF) cannot be saved back.\nUse Save As to save the picture in another format.");

// Save As to a name whose extension has no writer.
QString noWriterMessage(const QString& path);

class SaveCommands {
 public:
  // `refresh` rebuilds a saved file's thumbnail and catalog record
  // (the main window's `UpDateThumbNail`).
  SaveCommands(ViewerDocument& doc, settings::SettingsStore& settings, ISaveAsDialog& saveAsDialog,
               IPrompts& prompts, std::function<void(const QString&)> refresh);

  // Writes the picture back to `ViewFileName` in the format of its extension
  // (JPEG at quality 80), then refreshes its thumbnail. Other extensions write
  // nothing; a failed write is reported and nothing is refreshed.
  void save();
  // Writes the picture under a name chosen in the dialog, in the format of
  // that name's extension, at the dialog's JPEG quality ("SaveJpegQuality"
  // is read before and stored after); `ViewFileName` stays as it was.
  void saveAs();

 private:
  ViewerDocument& doc_;
  settings::SettingsStore& settings_;
  ISaveAsDialog& saveAsDialog_;
  IPrompts& prompts_;
  std::function<void(const QString&)> refresh_;
};

}  // namespace lvx::viewer
