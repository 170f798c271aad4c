#pragma once
// What the viewer's title bar and its status panel 1 say about the picture
// shown: its name, its place among the grid's pictures, its size and the zoom.

#include <QSize>
#include <QString>
#include <QStringList>

namespace lvx::viewer {

// "IMG_0012.jpg - 12 / 150 - 4000 x 3000 - DavevArovoz"; the place is left
// out when the picture is not among the grid's, and everything but the
// program's caption when nothing is shown.
QString viewerTitle(const QString& path, const QString& position, QSize size, const QString& caption);

// Status panel 1: the files passed over by the last step ("bad.jpg skipped"),
// the place and the zoom, "12 / 150 · 25 %".
QString placeText(const QStringList& skipped, const QString& position, double zoom);

}  // namespace lvx::viewer
