#pragma once
// "&Image" > "&Resize": the Resize dialog, its size table and the resampling.

#include "platform/ports.h"
#include "platform/settings/settings_store.h"
#include "viewer/viewer_document.h"
#include "viewer/viewer_ports.h"

namespace lvx::viewer {

class ResizeCommand {
 public:
  ResizeCommand(ViewerDocument& doc, IViewerWindow& window, settings::SettingsStore& settings,
                IResizeDialog& dialog, IPrompts& prompts, IMessagePump& pump);

  // Shows the dialog with the stored "NewSize" and "AspectFit"; on "Ok"
  // saves the undo state, stores both texts and resamples (Lanczos-3) to the
  // size they name. A size above 2458 x 1699, or a "Custom" size that is not
  // two whole numbers of at least 1, is explained and the dialog shown again;
  // a "New Size" or "Aspect Fit" text that names no entry leaves the picture
  // as it is. Cancel changes nothing.
  void run();

 private:
  // Resamples the picture to `size`; false (with a message) when it cannot.
  bool resample(QSize size);

  ViewerDocument& doc_;
  IViewerWindow& window_;
  settings::SettingsStore& settings_;
  IResizeDialog& dialog_;
  IPrompts& prompts_;
  IMessagePump& pump_;
};

}  // namespace lvx::viewer
