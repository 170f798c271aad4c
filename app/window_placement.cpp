/*
 * Computes main-window rectangles: a centred first-start size, and a saved position kept within
 * reach. keepOnScreens adds the frame to the client size, accepts the window if reachable finds
 * its top strip on any screen, and otherwise moves it onto the screen with the largest overlap.
 */
#include "app/window_placement.h"

#include <algorithm>

namespace lvx::app {

QRect firstStartGeometry(const QRect& available, QSize minimum) {
  // With an area 1920 wide and a minimum of 800, the width is 1440; a minimum of 2000 is capped at
  // 1920.
  const int w = std::min(available.width(), std::max(minimum.width(), available.width() * 3 / 4));
  const int h = std::min(available.height(), std::max(minimum.height(), available.height() * 3 / 4));
  return QRect(available.x() + (available.width() - w) / 2, available.y() + (available.height() - h) / 2, w, h);
}

namespace {

bool reachable(const QRect& window, const QRect& screen) {
  const QRect topEdge(window.x(), window.y(), window.width(), kReachableHeight);
  const QRect onScreen = topEdge.intersected(screen);
  // Windows narrower than 64 need their full width on screen, and the whole bar height must be on
  // it.
  return onScreen.width() >= std::min(kReachableWidth, window.width()) && onScreen.height() == kReachableHeight;
}

long long overlap(const QRect& a, const QRect& b) {
  const QRect i = a.intersected(b);
  // The area is computed in 64 bits so large rectangles cannot overflow int.
  return i.isEmpty() ? 0 : static_cast<long long>(i.width()) * i.height();
}

}  // namespace

QRect keepOnScreens(const QRect& window, const QList<QRect>& screens, QMargins frame) {
  const QSize frameExtra(frame.left() + frame.right(), frame.top() + frame.bottom());
  const QRect outer(window.topLeft(), window.size() + frameExtra);
  if (screens.isEmpty()) return window;
  for (const QRect& s : screens)
    if (reachable(outer, s)) return window;

  const QRect* target = &screens.first();
  // Starting at zero keeps the first screen as target when nothing overlaps.
  long long best = 0;
  for (const QRect& s : screens) {
    const long long o = overlap(outer, s);
    if (o > best) {
      best = o;
      target = &s;
    }
  }
  // Shrinking first keeps each clamp's upper bound at or above its lower bound.
  QRect placed(outer.topLeft(), outer.size().boundedTo(target->size()));
  placed.moveLeft(std::clamp(placed.x(), target->left(), target->x() + target->width() - placed.width()));
  placed.moveTop(std::clamp(placed.y(), target->top(), target->y() + target->height() - placed.height()));
  return QRect(placed.topLeft(), placed.size() - frameExtra);
}

}  // namespace lvx::app
