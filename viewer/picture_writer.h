#pragma once
// Writing the viewer's picture to a file: through a temporary file and a
// rename, so a failed encode, a full disk or a crash never leaves a torn or
// empty file where the user's picture was.

#include "platform/image/atomic_file.h"
#include "platform/image/format.h"
#include "platform/image/outcome.h"
#include "viewer/jpeg_metadata.h"

#include <QImage>
#include <QString>

namespace lvx::viewer {

// Writes `picture` to `path` in `format`, flushed to disk before it replaces
// the old file. JPEG files are written at `jpegQuality` and carry `metadata`,
// made true of the new picture. The temporary file is noted in `log` (when
// given) while it exists, so that a killed run's is found at the next start.
image::Status writePicture(const QImage& picture, const QString& path, image::Format format, int jpegQuality,
                           const JpegMetadata& metadata, image::TemporaryLog* log = nullptr);

}  // namespace lvx::viewer
