/*
 * Opens the home page and a new support mail, each through the desktop's own programs.
 */
#include "platform/help/help_commands.h"

#include "platform/product.h"

namespace lvx::help {

void HelpCommands::homePage() { desktop_.openUrl(QUrl(QString::fromLatin1(product::kHomePage))); }

void HelpCommands::contactUs() { desktop_.openUrl(product::supportMail()); }

}  // namespace lvx::help
