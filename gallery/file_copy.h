#pragma once
// Copying a picture into a gallery's output tree.

#include <QString>

#include <cstdint>
#include <functional>

namespace lvx::gallery {

struct CopyResult {
  bool ok = false;
  bool abandoned = false;  // `between` asked to stop: nothing was replaced
  QString error;           // why it failed
  explicit operator bool() const { return ok; }
};

// Between two chunks of a long copy; false abandons the copy.
using BetweenChunks = std::function<bool()>;

// How much is copied between two calls of `between`.
inline constexpr std::int64_t kCopyChunkBytes = std::int64_t(8) << 20;

// Copies `from` to `to`, replacing a file of that name, and gives the copy the
// original's modification time. Only a regular file is copied: the source is
// opened without waiting (a named pipe or a device never blocks the copy).
// The bytes go to a hidden temporary file beside `to` whose name always fits
// the file system, and it takes its name at the end, so a failed or abandoned
// copy leaves `to` as it was. When both paths name the same file (the output
// tree overlaps the source folder) nothing is done and the result is ok: a
// picture is never emptied by copying it onto itself. `between` is called
// after each `chunkBytes` of a longer file.
CopyResult copyReplacing(const QString& from, const QString& to, const BetweenChunks& between = {},
                         std::int64_t chunkBytes = kCopyChunkBytes);

// The same, but nothing is done when `to` already is such a copy of `from`
// (same size and modification time): for the background picture, which every
// picture page asks to be copied again.
bool copyUnlessCurrent(const QString& from, const QString& to);

}  // namespace lvx::gallery
