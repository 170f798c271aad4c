#pragma once
// Copying a picture into a gallery's output tree.

#include <QString>

namespace lvx::gallery {

// Copies `from` to `to`, replacing a file of that name, and gives the copy the
// original's modification time. The bytes go to a temporary file beside `to`
// that takes its name at the end, so a failed copy leaves `to` as it was.
// When both paths name the same file (the output tree overlaps the source
// folder) nothing is done and the result is true: a picture is never emptied
// by copying it onto itself.
bool copyReplacing(const QString& from, const QString& to);

// The same, but nothing is done when `to` already is such a copy of `from`
// (same size and modification time): for the background picture, which every
// picture page asks to be copied again.
bool copyUnlessCurrent(const QString& from, const QString& to);

}  // namespace lvx::gallery
