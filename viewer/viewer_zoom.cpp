/*
 * Steps the zoom through kZoomSteps, fits a picture into the image area and formats the zoom
 * percent.
 */
#include "viewer/viewer_zoom.h"

#include <algorithm>
#include <cmath>

namespace lvx::viewer {

double nextZoomStep(double zoom, bool in) {
  if (in) {
    for (double step : kZoomSteps)
      if (step > zoom + 0.01) return step;
    // Past the last step a larger zoom stays as it is.
    return std::max(zoom, kZoomSteps.back());
  }
  for (auto it = kZoomSteps.rbegin(); it != kZoomSteps.rend(); ++it)
    if (*it < zoom - 0.01) return *it;
  return std::min(zoom, kZoomSteps.front());
}

double fitZoom(QSize picture, QSize area) {
  if (picture.isEmpty() || area.isEmpty()) return 100.0;
  // For a 4000 x 3000 picture in a 1000 x 600 area: min(0.25, 0.2) gives 20 %.
  const double fit = 100.0 * std::min(double(area.width()) / picture.width(), double(area.height()) / picture.height());
  return std::clamp(fit, kSmallestZoom, 100.0);
}

bool largerThan(QSize picture, QSize area) {
  return picture.width() > area.width() || picture.height() > area.height();
}

QString zoomText(double zoom) {
  // Below 9.95 one decimal shows, so 5.0 becomes "5 %"; 9.96 rounds to "10 %".
  const int decimals = zoom < 9.95 ? 1 : 0;
  QString number = QString::number(zoom, 'f', decimals);
  if (decimals && number.endsWith(QLatin1String(".0"))) number.chop(2);
  return number + QStringLiteral(" %");
}

}  // namespace lvx::viewer
