#pragma once
// The Help menus of the main window and the viewer, and the about box's
// links: the help file's contents and index, the home page and a mail to
// support, through the help system and the desktop's own programs.

#include "platform/ports.h"

namespace lvx::help {

class HelpCommands {
 public:
  HelpCommands(IHelpSystem& help, IDesktop& desktop) : help_(help), desktop_(desktop) {}

  // Help ▸ Contents: the contents topic.
  void contents() { help_.showContents(); }
  // Help ▸ Search Help: the index with an empty search field.
  void searchHelp() { help_.searchIndex(QString()); }
  // Help ▸ Lumivex Homepage and the about box's link: the default browser.
  // Without a browser nothing is shown.
  void homePage();
  // The about box's contact link: a new mail to support, subject "Support".
  void contactUs();

 private:
  IHelpSystem& help_;
  IDesktop& desktop_;
};

}  // namespace lvx::help
