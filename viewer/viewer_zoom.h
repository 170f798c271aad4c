#pragma once
// The viewer's zoom: the steps the zoom keys and clicks go through, the zoom
// that fits a picture into the image area, and how the zoom reads in the
// status bar.

#include <QSize>
#include <QString>

#include <array>

namespace lvx::viewer {

// Percent.
inline constexpr std::array kZoomSteps{6.25, 12.5, 25.0, 33.33, 50.0, 66.67, 100.0, 150.0, 200.0,
                                       300.0, 400.0, 600.0, 800.0, 1200.0, 1600.0};
// A fitted picture may be shown smaller than the smallest step.
inline constexpr double kSmallestZoom = 0.5;

// The step after `zoom` (zooming in) or before it; `zoom` itself at the end.
double nextZoomStep(double zoom, bool in);

// The zoom at which the whole of `picture` shows in `area`, never above
// 100 % (a smaller picture shows at its own size).
double fitZoom(QSize picture, QSize area);

// Whether `picture` at 100 % is larger than `area` in either direction.
bool largerThan(QSize picture, QSize area);

// "25 %", "33 %", "6.3 %".
QString zoomText(double zoom);

}  // namespace lvx::viewer
