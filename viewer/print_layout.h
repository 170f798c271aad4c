#pragma once
// Where Print puts the picture on the page.

#include <QRect>
#include <QSize>

namespace lvx::viewer {

// The picture at the same physical size as on the screen, from the page's
// top-left corner: each side times the printer's resolution over the
// screen's, in whole dots (truncated).
QRect printRect(QSize picture, QSize screenDpi, QSize printerDpi);

}  // namespace lvx::viewer
