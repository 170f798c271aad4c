/*
 * Hands a URL to QDesktopServices and returns whether it opened.
 */
#include "platform/widgets/qt_desktop.h"

#include <QDesktopServices>

namespace lvx::widgets {

bool QtDesktop::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

}  // namespace lvx::widgets
