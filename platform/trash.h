#pragma once
// The desktop's trash (the freedesktop.org layout that file managers show):
// a picture deleted into it can be put back.

#include <QString>

namespace lvx {

// Moves a file into the trash: the file under Trash/files/, a .trashinfo
// beside it under Trash/info/ naming where it came from. False with the
// reason when it cannot; the file then stays where it was.
bool moveToTrash(const QString& path, QString* reason);

}  // namespace lvx
