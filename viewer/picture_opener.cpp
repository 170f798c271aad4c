/*
 * Opens one picture at a time: a call made while a decode serves messages only records its path,
 * which interrupts that decode, and the loop then opens the newest recorded path.
 */
#include "viewer/picture_opener.h"

#include "viewer/viewer_opening.h"

namespace lvx::viewer {

std::optional<image::Status> PictureOpener::open(const QString& path) {
  if (decoding_) {
    waiting_ = path;
    return std::nullopt;
  }
  const auto closed = [this] { return ownerClosed_ && ownerClosed_(); };
  QString next = path;
  for (;;) {
    // Cleared before each decode; a later call overwrites it, so only the last one asked for is
    // opened.
    waiting_.clear();
    image::Interrupt interrupt([&] {
      pump_.processEvents();
      return !waiting_.isEmpty() || closed();
    });
    const image::InterruptScope scope(reader_, interrupt);
    decoding_ = true;
    const image::Status status = openPicture(doc_, reader_, next);
    decoding_ = false;
    if (closed()) return std::nullopt;
    if (waiting_.isEmpty()) return status;
    next = waiting_;
  }
}

}  // namespace lvx::viewer
