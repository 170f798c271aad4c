/*
 * Formats a picture size as "<width> x <height>" for status panel 2.
 */
#include "viewer/viewer_document.h"

namespace lvx::viewer {

QString sizeText(QSize size) { return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()); }

}  // namespace lvx::viewer
