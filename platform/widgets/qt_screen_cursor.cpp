#include "platform/widgets/qt_screen_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace lvx::widgets {

void QtScreenCursor::showHourglass() {
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  ++depth_;
}

void QtScreenCursor::restore() {
  // Never pops a cursor someone else pushed.
  if (depth_ == 0) return;
  --depth_;
  QGuiApplication::restoreOverrideCursor();
}

}  // namespace lvx::widgets
