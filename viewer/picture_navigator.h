#pragma once
// Next, previous, first and last picture in the viewer: it steps through the
// sequence (the grid's pictures in the grid's order), passing over files that
// cannot be shown, asks about a changed picture first, and has the grid's
// frame follow. The picture after the one shown, in the direction the user
// goes, is decoded ahead meanwhile.

#include "viewer/picture_prefetch.h"
#include "viewer/picture_sequence.h"
#include "viewer/reduced_levels.h"
#include "viewer/viewer_document.h"
#include "viewer/viewer_opening.h"

#include <QStringList>
#include <functional>

namespace lvx::viewer {

class PictureNavigator {
 public:
  enum class Step { Next, Previous, First, Last };

  // What a step did.
  struct Outcome {
    bool moved = false;    // the document holds another picture
    QStringList skipped;   // names of the files passed over (not pictures, unreadable)
    ReducedLevels levels;  // the reduced levels of the picture shown, when it was decoded ahead
  };

  // `decodeNow` decodes a picture that was not decoded ahead (on the window's thread).
  PictureNavigator(ViewerDocument& doc, IPicturePrefetch& prefetch,
                   std::function<DecodedPicture(const QString&)> decodeNow)
      : doc_(doc), prefetch_(prefetch), decodeNow_(std::move(decodeNow)) {}

  // The pictures to step through (none: no step does anything).
  void setSequence(IPictureSequence* sequence) { sequence_ = sequence; }
  IPictureSequence* sequence() const { return sequence_; }
  // Asked before the picture is left; false keeps it (Cancel, a failed save).
  std::function<bool()> mayLeave;

  Outcome go(Step step);
  // A picture was opened: the next one is decoded ahead.
  void opened();
  // The viewer closes: nothing more is decoded ahead.
  void closed() { prefetch_.cancel(); }

  // Where the document's picture stands in the sequence, from 1; 0 when it
  // is not there.
  int position() const;
  int count() const { return sequence_ ? sequence_->count() : 0; }
  // "12 / 150", or empty when the picture is not in the sequence.
  QString positionText() const;

 private:
  void prefetchAfter(int index, int direction);

  ViewerDocument& doc_;
  IPicturePrefetch& prefetch_;
  std::function<DecodedPicture(const QString&)> decodeNow_;
  IPictureSequence* sequence_ = nullptr;
};

}  // namespace lvx::viewer
