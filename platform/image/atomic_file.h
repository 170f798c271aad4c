#pragma once
// Replacing a file in one step: readers see the old content or the new one,
// never a half-written file.

#include "platform/image/outcome.h"

#include <QByteArray>
#include <QString>

#include <string>

namespace lvx::image {

// Writes `bytes` to a hidden temporary file in the target's folder and renames
// it over `path` (keeping an existing file's permission bits). With `durable`
// the data and the folder entry are flushed to disk first, so a crash cannot
// leave an empty file behind; without it the write costs one write and one
// rename. On failure the target is untouched and no temporary file remains.
Status replaceFile(const QString& path, const QByteArray& bytes, bool durable);

// Opens a new hidden file beside a target named `name` in `folder` (ending
// with "/", or empty): "." + name + "." + random suffix + ".tmp", so folder
// listings skip it while it exists. A name near the file system's limit keeps
// only its beginning, so the temporary's name always fits. Created
// exclusively for writing; the descriptor, or -1 with errno set.
int createTemporary(const std::string& folder, const std::string& name, std::string* tempPath);

}  // namespace lvx::image
