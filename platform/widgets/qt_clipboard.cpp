/*
 * Passes pictures to and from the system clipboard through the application's QClipboard.
 */
#include "platform/widgets/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace lvx::widgets {

void QtClipboard::setImage(const QImage& image) { QGuiApplication::clipboard()->setImage(image); }

QImage QtClipboard::image() const { return QGuiApplication::clipboard()->image(); }

}  // namespace lvx::widgets
