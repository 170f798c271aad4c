#pragma once
// Opening pictures in the viewer one at a time. A large picture's decode
// serves the window's messages between its rows, so the user can go on: an
// open asked for meanwhile stops that decode and is opened after it (never
// two large pictures at once), and an owner window that closed meanwhile
// stops it too.

#include "platform/image/work_image.h"
#include "platform/ports.h"
#include "viewer/viewer_document.h"

#include <QString>
#include <functional>
#include <optional>

namespace lvx::viewer {

class PictureOpener {
 public:
  // `ownerClosed` tells whether the window the viewer belongs to has closed.
  PictureOpener(ViewerDocument& doc, image::WorkImage& reader, IMessagePump& pump, std::function<bool()> ownerClosed)
      : doc_(doc), reader_(reader), pump_(pump), ownerClosed_(std::move(ownerClosed)) {}

  // Fills the document from `path` as openPicture() does and returns its
  // status; when another open was asked for during the decode, that one's
  // status (the document then holds its picture). Nothing when the viewer
  // is not to show: this call was handed to the open under way, or the
  // owner closed.
  std::optional<image::Status> open(const QString& path);
  // An open's decode serves messages now.
  bool decoding() const { return decoding_; }

 private:
  ViewerDocument& doc_;
  image::WorkImage& reader_;
  IMessagePump& pump_;
  std::function<bool()> ownerClosed_;
  bool decoding_ = false;
  QString waiting_;  // an open asked for during the decode
};

}  // namespace lvx::viewer
