#pragma once
// Html ▸ Create Html Pages as the main window holds it: the third file search
// (`FSearch3`) with its handler, the run's own work image, the wizard and the
// run itself. The main window hands in its state, lists, settings, message
// pump, message boxes, the progress dialog and the desktop.

#include "gallery/gallery_collector.h"
#include "gallery/gallery_run.h"
#include "gallery/ui/Unit7.h"
#include "gallery/ui/replace_question.h"
#include "platform/file_search.h"
#include "platform/image/work_image.h"
#include "state/main_state.h"

namespace lvx::gallery {

class GalleryCommand {
 public:
  GalleryCommand(GalleryState& state, ProcessLists& lists, settings::SettingsStore& settings, IMessagePump& pump,
                 IPrompts& prompts, IProgressDialog& progress, IDesktop& desktop, QWidget* owner);

  // The whole run for the folder selected in the tree.
  void JfMenuItem40Click(const QString& sourceFolder) { Run.JfMenuItem40Click(sourceFolder); }

  FileSearch FSearch3;
  GalleryCollector Collector;  // FSearch3FileFind
  image::WorkImage Work;       // thumbnails are made here, apart from the browser's work image
  GalleryWizard Wizard;
  ReplaceQuestion Question;  // before files not from an earlier gallery are replaced
  GalleryRun Run;
};

}  // namespace lvx::gallery
