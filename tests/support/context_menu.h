#pragma once
// Opens a view's context menu at a point and picks the entry whose data is
// `verb` as soon as the menu is up, as the user's click would.

#include <QPoint>
#include <QString>

class QAbstractScrollArea;

namespace lvx::test {

void pickFromContextMenu(QAbstractScrollArea* view, QPoint viewportPos, const QString& verb);

}  // namespace lvx::test
