/*
 * Members are built in declaration order: FSearch3 exists before Collector takes it, and Work,
 * Wizard and Question exist before Run takes them.
 */
#include "gallery/ui/gallery_command.h"

namespace lvx::gallery {

GalleryCommand::GalleryCommand(GalleryState& state, ProcessLists& lists, settings::SettingsStore& settings,
                               IMessagePump& pump, IPrompts& prompts, IProgressDialog& progress, IDesktop& desktop,
                               QWidget* owner)
    : FSearch3(pump),
      Collector(FSearch3, lists),
      Wizard(settings, owner),
      Question(owner),
      Run(state, lists, settings, Work, Collector, {Wizard, progress, prompts, desktop, Question}, pump) {}

}  // namespace lvx::gallery
