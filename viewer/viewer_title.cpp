/*
 * Builds the window title and the status panel 1 text from the shown picture's name, position,
 * size and zoom.
 */
#include "viewer/viewer_title.h"

#include "platform/fs.h"
#include "viewer/viewer_document.h"
#include "viewer/viewer_zoom.h"

namespace lvx::viewer {

QString viewerTitle(const QString& path, const QString& position, QSize size, const QString& caption) {
  // With no file or an empty picture only the caption shows.
  if (path.isEmpty() || size.isEmpty()) return caption;
  const PathParts parts = splitPath(path);
  QStringList pieces{parts.name + parts.extension};
  if (!position.isEmpty()) pieces << position;
  pieces << sizeText(size) << caption;
  return pieces.join(QStringLiteral(" - "));
}

QString placeText(const QStringList& skipped, const QString& position, double zoom) {
  QStringList pieces;
  // Skipped files come first, for example "a.jpg, b.jpg skipped · 12 / 150 · 25 %".
  if (!skipped.isEmpty()) pieces << skipped.join(QStringLiteral(", ")) + QStringLiteral(" skipped");
  if (!position.isEmpty()) pieces << position;
  pieces << zoomText(zoom);
  return pieces.join(QStringLiteral(" \u00B7 "));
}

}  // namespace lvx::viewer
