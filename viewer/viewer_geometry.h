#pragma once
// Where the viewer's parts go: the size rules of an open and of the re-fit
// after an edit, and the layout rule that runs on every change of the window's
// size. Kept apart from the window so the rules can be checked by themselves.
//
// Coordinates are those of the window with its title strip: the menu bar at
// (4, 30), the image area at (4, 61). With the platform's own window frame the
// strip is not part of the client area, so the window shifts everything up by
// kTitleStrip when it places its children.

#include <QSize>

namespace lvx::viewer {

inline constexpr int kStatusBarHeight = 20;  // sb
inline constexpr int kMenuBarHeight = 30;    // pm
inline constexpr int kTitleStrip = 30;
inline constexpr int kLeft = 4;
inline constexpr int kMenuBarTop = 30;
inline constexpr int kImageAreaTop = 61;

struct ViewerGeometry {
  QSize window{400, 300};
  QSize imageArea;      // at (kLeft, kImageAreaTop)
  int statusTop = 0;    // the status bar, at x = kLeft
  int statusWidth = 0;
  int menuWidth = 0;    // the menu bar, at (kLeft, kMenuBarTop)
  bool operator==(const ViewerGeometry&) const = default;
};

// The layout rule (the window's resize handler): status bar top = height - 25,
// status bar, menu bar and image area width - 8 wide, image area
// height - sb - pm - 34 high.
void layoutRule(ViewerGeometry& g);

// Sets the window's width or height; the layout rule runs when it changed.
void setWindowWidth(ViewerGeometry& g, int width);
void setWindowHeight(ViewerGeometry& g, int height);

// The size rules of an open, for a picture the reader reported as `picture`,
// starting from the window as it is (`current`).
ViewerGeometry openingGeometry(ViewerGeometry current, QSize picture, QSize screen);

// `ResizeForm`'s re-fit after an edit for the current picture's size. It
// differs from the opening rules on purpose: small pictures get 258 (from
// 240 and below) instead of 230, and a wide picture needs the full screen
// width (not 20 pixels less) before the window is narrowed.
ViewerGeometry refitGeometry(ViewerGeometry current, QSize picture, QSize screen);

// The layout a window of `window` size gets from the layout rule alone.
ViewerGeometry laidOut(QSize window);

}  // namespace lvx::viewer
