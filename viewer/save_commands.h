#pragma once
// "&File" > "&Save" and "&Save As" of the viewer, and the question a changed
// picture asks before the viewer lets it go.

#include "platform/image/atomic_file.h"
#include "platform/ports.h"
#include "platform/settings/settings_store.h"
#include "viewer/viewer_document.h"
#include "viewer/viewer_ports.h"

#include <functional>

namespace lvx::viewer {

// Save of a file whose format Save does not write (".jpe", ".ico", a
// metafile, no extension, ...): `name` is the file's name.
QString cannotSaveMessage(const QString& name);
// The question on closing a changed picture.
QString saveChangesQuestion(const QString& name);

// Save As to a name whose extension has no writer.
QString noWriterMessage(const QString& path);

class SaveCommands {
 public:
  // `refresh` rebuilds a saved file's thumbnail and catalog record
  // (the main window's `UpDateThumbNail`).
  SaveCommands(ViewerDocument& doc, settings::SettingsStore& settings, ISaveAsDialog& saveAsDialog,
               IPrompts& prompts, std::function<void(const QString&)> refresh);

  // Writes a changed picture back to `ViewFileName` in the format of its
  // extension (JPEG at quality 80, keeping the file's metadata), then
  // refreshes its thumbnail. An unchanged picture writes nothing; a name Save
  // cannot write is explained and nothing changes; a failed write is reported
  // and nothing is refreshed. True when the file holds the picture afterwards.
  bool save();
  // Writes the picture under a name chosen in the dialog, in the format of
  // that name's extension, at the dialog's JPEG quality ("SaveJpegQuality"
  // is read before and stored after); `ViewFileName` stays as it was.
  void saveAs();
  // Before the picture is let go (the viewer closes): a changed picture asks
  // "Save changes to NAME?". Yes saves, No drops the changes, Cancel keeps
  // the picture. False when the picture must stay (Cancel, or a save that did
  // not write it).
  bool confirmClose();

  // Where saves note their temporary files (see image::TemporaryLog); none
  // by default.
  void setTemporaryLog(image::TemporaryLog* log) { log_ = log; }

 private:
  ViewerDocument& doc_;
  settings::SettingsStore& settings_;
  ISaveAsDialog& saveAsDialog_;
  IPrompts& prompts_;
  std::function<void(const QString&)> refresh_;
  image::TemporaryLog* log_ = nullptr;
};

}  // namespace lvx::viewer
