/*
 * Serves pending events once per call through QCoreApplication.
 */
#include "platform/widgets/qt_message_pump.h"

#include <QCoreApplication>

namespace lvx::widgets {

void QtMessagePump::processEvents() { QCoreApplication::processEvents(); }

}  // namespace lvx::widgets
