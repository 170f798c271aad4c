/*
 * Steps the viewer's document through an IPictureSequence. go() finds the shown file's index,
 * picks a target for the step, asks mayLeave, then walks from the target towards or away from the
 * shown picture until a file decodes, skipping the rest. It takes the prefetched picture when that
 * one is still current, decodes it now otherwise, fills the document, has the grid frame it and
 * starts decoding ahead the next picture in the same direction. opened() and go() share that
 * prefetch through prefetchAfter().
 */
#include "viewer/picture_navigator.h"

#include "platform/fs.h"

namespace lvx::viewer {
namespace {

QString fileNameOf(const QString& path) {
  const PathParts parts = splitPath(path);
  return parts.name + parts.extension;
}

}  // namespace

PictureNavigator::Outcome PictureNavigator::go(Step step) {
  Outcome outcome;
  const int n = count();
  // here is -1 when there is no sequence, no file name, or the file is not in the sequence; then
  // no step does anything.
  const int here = sequence_ && !doc_.ViewFileName.isEmpty() ? sequence_->indexOf(doc_.ViewFileName) : -1;
  if (n == 0 || here < 0) return outcome;
  int target = here;
  int direction = 1;
  switch (step) {
    case Step::Next:
      target = here + 1;
      break;
    case Step::Previous:
      target = here - 1;
      direction = -1;
      break;
    case Step::First:
      target = 0;
      break;
    case Step::Last:
      target = n - 1;
      direction = -1;
      break;
  }
  // For example, Next on the last picture gives target n, and First on the first picture gives
  // target == here; both return before mayLeave is asked.
  if (target < 0 || target >= n || target == here) return outcome;
  // Asked only once the step has somewhere to go, so a save prompt never comes for a step that
  // cannot move.
  if (mayLeave && !mayLeave()) return outcome;

  // First and Last walk towards the picture shown; Next and Previous away from it.
  for (; target >= 0 && target < n && target != here; target += direction) {
    const QString path = sequence_->pathAt(target);
    std::optional<DecodedPicture> picture = prefetch_.take(path);
    if (picture && !picture->stillCurrent()) picture.reset();  // changed on disk since
    // With no decodeNow_, a picture that was not decoded ahead counts as skipped.
    if (!picture && decodeNow_) picture = decodeNow_(path);
    if (!picture || !picture->status) {
      outcome.skipped << fileNameOf(path);
      continue;
    }
    outcome.levels = std::move(picture->levels);
    fillDocument(doc_, std::move(*picture));
    outcome.moved = true;
    sequence_->frame(path);
    // The direction stays the walk's own: First landing on 0 decodes index 1 ahead, and Last
    // landing on n - 1 decodes n - 2.
    prefetchAfter(target, direction);
    return outcome;
  }
  return outcome;
}

void PictureNavigator::opened() {
  // position() counts from 1, so here is the index, or -1 when the picture is not in the sequence.
  const int here = position() - 1;
  if (here >= 0) prefetchAfter(here, 1);
}

void PictureNavigator::prefetchAfter(int index, int direction) {
  // Past either end, cancel() drops any earlier prefetch instead of leaving it held.
  const int next = index + direction;
  if (next >= 0 && next < count())
    prefetch_.start(sequence_->pathAt(next), doc_.picture.sizeInBytes() * 4 / 3);  // with its reduced levels
  else
    prefetch_.cancel();
}

int PictureNavigator::position() const {
  if (!sequence_ || doc_.ViewFileName.isEmpty()) return 0;
  return sequence_->indexOf(doc_.ViewFileName) + 1;
}

QString PictureNavigator::positionText() const {
  const int at = position();
  return at > 0 ? QStringLiteral("%1 / %2").arg(at).arg(count()) : QString();
}

}  // namespace lvx::viewer
