#pragma once
// Replacing a file in one step: readers see the old content or the new one,
// never a half-written file.

#include "platform/image/outcome.h"

#include <QByteArray>
#include <QString>

#include <string>

namespace lvx::image {

// Where a write notes the temporary file it is about to make, so that one a
// killed run left behind is found and removed by the next start.
class TemporaryLog {
 public:
  virtual ~TemporaryLog() = default;
  // Before the file `path` is created.
  virtual void begin(const std::string& path) = 0;
  // Once it is renamed into place or removed.
  virtual void end(const std::string& path) = 0;
};

// Writes `bytes` to a hidden temporary file in the target's folder and renames
// it over `path` (keeping an existing file's permission bits). With `durable`
// the data and the folder entry are flushed to disk first, so a crash cannot
// leave an empty file behind; without it the write costs one write and one
// rename. On failure the target is untouched and no temporary file remains.
// With a `log`, the temporary file is noted there for as long as it exists.
Status replaceFile(const QString& path, const QByteArray& bytes, bool durable, TemporaryLog* log = nullptr);

// Opens a new hidden file beside a target named `name` in `folder` (ending
// with "/", or empty): "." + name + "." + random suffix + ".tmp", so folder
// listings skip it while it exists. A name near the file system's limit keeps
// only its beginning, so the temporary's name always fits. Created
// exclusively for writing; the descriptor, or -1 with errno set. With a
// `log`, the name is noted there before the file is made (and the note ended
// again when it could not be made).
int createTemporary(const std::string& folder, const std::string& name, std::string* tempPath,
                    TemporaryLog* log = nullptr);

}  // namespace lvx::image
