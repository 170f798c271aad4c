#pragma once
// Where the main window opens: three quarters of the screen at a first
// start, else where the user left it, but never off every screen.

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>

namespace lvx::app {

// The client rectangle of a first start on a screen whose available area is
// `available`: three quarters of it each way (never below `minimum`, never
// above the area), centred on it.
QRect firstStartGeometry(const QRect& available, QSize minimum);

// How much of a window must lie on a screen for the user to reach it: a piece
// of its top edge (where the title bar is) this wide, all of the bar's height.
inline constexpr int kReachableWidth = 64;
inline constexpr int kReachableHeight = 24;

// The frame a window manager is assumed to draw around a window whose frame
// is not known yet (before it is first shown): title bar and borders.
inline constexpr QMargins kFrameAllowance{8, 32, 8, 8};

// `window` (frame position and client size) as it may open on screens with
// these available areas, `frame` being the frame's extent around the client:
// unchanged while a piece of its top edge lies on one of them; otherwise
// moved (and shrunk to fit, frame and all) onto the screen it overlaps most,
// or the first screen when it overlaps none. No screens: unchanged.
QRect keepOnScreens(const QRect& window, const QList<QRect>& screens, QMargins frame = {});

}  // namespace lvx::app
