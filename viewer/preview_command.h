#pragma once
// "&Image" > "&Color Adjust" and "&Effects": the preview dialogs of the
// colour and effects operations, run over the picture or its selection.

#include "platform/ports.h"
#include "viewer/effects_port.h"
#include "viewer/viewer_document.h"
#include "viewer/viewer_ports.h"

namespace lvx::viewer {

class PreviewCommand {
 public:
  // `dialogs` may be null: then the two commands do nothing.
  PreviewCommand(ViewerDocument& doc, IViewerWindow& window, IPreviewDialogs* dialogs, IMessagePump& pump,
                 IPrompts& prompts);

  // Panel 3 shows the operation's progress while the dialog runs; when the
  // user confirms, the undo state is saved and the picture replaced. Then the
  // window re-fits (a rotation changes the size) and panel 3 shows the file.
  // A picture the dialogs refuse is explained in a message instead.
  void run(PreviewSet set);

 private:
  ViewerDocument& doc_;
  IViewerWindow& window_;
  IPreviewDialogs* dialogs_;
  IMessagePump& pump_;
  IPrompts& prompts_;
};

}  // namespace lvx::viewer
