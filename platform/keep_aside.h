#pragma once
// Moving a damaged file out of the way without ever losing an earlier copy:
// the first free name of "<file>.bad", "<file>.bad.1", "<file>.bad.2", … is
// taken, and an existing file is never replaced.

#include <QString>

namespace lvx {

// Renames `path` (a file, or anything else that stands there, a folder
// included) to the first free backup name. Returns that name, or an empty
// string with the reason in `error` when nothing was moved.
QString keepAside(const QString& path, QString* error = nullptr);

// Renames `from` to `to` only when nothing stands at `to` (atomically where
// the file system can). False with errno set otherwise (EEXIST when taken).
bool renameNoReplace(const QString& from, const QString& to);

}  // namespace lvx
