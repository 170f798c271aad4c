/*
 * Computes the window and child sizes for the viewer. layoutRule derives every part from the
 * window size. The two setters run that rule only when a dimension actually changes.
 * openingGeometry and refitGeometry set the window from the picture size, then override parts of
 * what the rule produced.
 */
#include "viewer/viewer_geometry.h"

namespace lvx::viewer {

void layoutRule(ViewerGeometry& g) {
  // Window 400 x 300 gives status top 275, widths of 392 and an image area 392 x 216 (300 - 20 -
  // 30 - 34).
  g.statusTop = g.window.height() - 25;
  g.statusWidth = g.window.width() - 8;
  g.menuWidth = g.window.width() - 8;
  g.imageArea.setWidth(g.window.width() - 8);
  g.imageArea.setHeight(g.window.height() - kStatusBarHeight - kMenuBarHeight - 34);
}

void setWindowWidth(ViewerGeometry& g, int width) {
  // An unchanged size skips the rule, so image-area values set by hand survive.
  if (g.window.width() == width) return;
  g.window.setWidth(width);
  layoutRule(g);
}

void setWindowHeight(ViewerGeometry& g, int height) {
  if (g.window.height() == height) return;
  g.window.setHeight(height);
  layoutRule(g);
}

ViewerGeometry laidOut(QSize window) {
  ViewerGeometry g;
  g.window = window;
  layoutRule(g);
  return g;
}

ViewerGeometry openingGeometry(ViewerGeometry g, QSize picture, QSize screen) {
  const int w = picture.width();
  const int h = picture.height();
  const int bars = kStatusBarHeight + kMenuBarHeight;
  setWindowHeight(g, h + bars + 38);
  setWindowWidth(g, w + 12);
  // Each setter call overwrites imageArea, so it is set again here. A 640 x 480 picture gives a
  // 652 x 568 window and a 644 x 484 image area.
  g.imageArea.setHeight(g.window.height() - bars - 34);
  g.imageArea.setWidth(w + 4);
  // This runs the layout rule again, so a small picture's image area becomes 222 wide, not w + 4.
  if (w <= 230) setWindowWidth(g, 230);
  if (w >= screen.width() - 20) {
    setWindowWidth(g, screen.width() - 40);
    g.imageArea.setWidth(g.imageArea.width() - 40);
  }
  // The tall case adds 18 to the width; the setter's layout rule recomputes the image area.
  if (h >= screen.height() - bars - 40) {
    setWindowHeight(g, screen.height() - 50);
    setWindowWidth(g, g.window.width() + 18);
  }
  // This overrides the rule's height - 25 with height - 24.
  g.statusTop = g.window.height() - 24;
  g.statusWidth = g.window.width() - 8;
  g.menuWidth = g.window.width() - 8;
  return g;
}

ViewerGeometry refitGeometry(ViewerGeometry g, QSize picture, QSize screen) {
  const int w = picture.width();
  const int h = picture.height();
  const int bars = kStatusBarHeight + kMenuBarHeight;
  setWindowHeight(g, h + bars + 38);
  setWindowWidth(g, w + 12);
  if (w <= 240) setWindowWidth(g, 258);
  // Set after the small-width step, so a 200-wide picture keeps a 204-wide image area in a 258
  // window.
  g.imageArea = QSize(w + 4, h + 4);
  g.statusWidth = g.window.width() - 8;
  g.statusTop = g.window.height() - 24;
  g.menuWidth = g.window.width() - 8;
  // These setters re-run the layout rule, which replaces the status and menu values set just
  // above.
  if (w >= screen.width()) {
    setWindowWidth(g, screen.width() - 40);
    g.imageArea.setWidth(g.imageArea.width() - 40);
  }
  if (h >= screen.height() - bars - 40) {
    setWindowHeight(g, screen.height() - 50);
    setWindowWidth(g, g.window.width() + 18);
  }
  return g;
}

}  // namespace lvx::viewer
