#pragma once
// Rotate Left, Rotate Right and Flip of the grid's pop-up menu: the framed
// picture's file is turned on disk as the user sees it. A JPEG file is
// turned without loss (its blocks move, no pixel is encoded again) and keeps
// every metadata segment, its orientation set to normal; other pictures are
// decoded, turned and written in their own format, as Save writes them. The
// file is replaced through a temporary file, and its thumbnail and catalog
// record are rebuilt afterwards.

#include "platform/image/atomic_file.h"
#include "platform/image/turn.h"
#include "platform/ports.h"

#include <QString>
#include <functional>

namespace lvx::viewer {

// A picture whose format has no writer (".ico", a metafile, ...): `name` is
// the file's name.
QString cannotTurnMessage(const QString& name);
// A picture with more frames than the first (an animated GIF, a TIFF of
// several pages), which a write would lose.
QString cannotTurnFramesMessage(const QString& name);

class FileTurnCommand {
 public:
  // `refresh` rebuilds a changed file's thumbnail and record (the main
  // window's `UpDateThumbNail`).
  FileTurnCommand(IPrompts& prompts, std::function<void(const QString&)> refresh)
      : prompts_(prompts), refresh_(std::move(refresh)) {}

  // Where the writes note their temporary files (see image::TemporaryLog).
  void setTemporaryLog(image::TemporaryLog* log) { log_ = log; }

  // Turns the picture at `path` by `turn` as it is shown (after its EXIF
  // orientation) and writes it back; failures are told and change nothing.
  // True when the file holds the turned picture.
  bool apply(const QString& path, image::Turn turn);

 private:
  image::Status turnJpeg(const QString& path, image::Turn turn, bool* isJpeg);
  image::Status turnDecoded(const QString& path, image::Turn turn);

  IPrompts& prompts_;
  std::function<void(const QString&)> refresh_;
  image::TemporaryLog* log_ = nullptr;
};

}  // namespace lvx::viewer
