/*
 * Opens a view's context menu with a synthetic mouse event and picks an entry by its data from a
 * polling timer.
 */
#include "support/context_menu.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace lvx::test {

void pickFromContextMenu(QAbstractScrollArea* view, QPoint viewportPos, const QString& verb) {
  QTimer picker;
  picker.setInterval(5);
  // Every 5 ms the timer looks for an open popup menu, makes the action whose data equals verb
  // active and presses Return on the menu.
  QObject::connect(&picker, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* a : menu->actions())
      if (a->data().toString() == verb) menu->setActiveAction(a);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(menu, &enter);
  });
  // Started before the event is sent, so it can fire while a menu opened by that event is still
  // showing.
  picker.start();
  QContextMenuEvent e(QContextMenuEvent::Mouse, viewportPos, view->viewport()->mapToGlobal(viewportPos));
  QCoreApplication::sendEvent(view->viewport(), &e);
}

}  // namespace lvx::test
