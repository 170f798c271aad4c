/*
 * Draws the tool bar's five icons in code: toolIcon clears a 40 x 40 transparent pixmap, turns on
 * antialiasing and hands the painter to the one drawing helper chosen by the kind. The helpers
 * share the ink and accent colours and a coordinate space of 0 to 40 each way, and each sets its
 * own pen and brush. The painter is ended before the pixmap is marked as twice the screen density
 * and wrapped in an icon.
 */
#include "app/tool_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace lvx::app {

namespace {

// Every coordinate in the drawing helpers assumes this 40-unit box, so changing it means rescaling
// them all.
constexpr int kSize = 40;  // drawn at 2x, shown at 20 x 20
const QColor kInk(52, 73, 94);
const QColor kAccent(41, 128, 185);

void drawOptions(QPainter& p) {
  // Three sliders.
  p.setPen(QPen(kInk, 3, Qt::SolidLine, Qt::RoundCap));
  const int ys[] = {9, 20, 31};
  // Knob centres lie between the line ends at 6 and 34, so each knob sits on its slider.
  const int knobs[] = {26, 13, 22};
  for (int i = 0; i < 3; ++i) p.drawLine(6, ys[i], 34, ys[i]);
  p.setPen(QPen(kInk, 2));
  p.setBrush(kAccent);
  for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(knobs[i], ys[i]), 4.5, 4.5);
}

void drawSlideShow(QPainter& p) {
  // A screen with a play triangle.
  p.setPen(QPen(kInk, 3));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(4, 7, 32, 24), 3, 3);
  p.drawLine(14, 35, 26, 35);
  QPainterPath play;
  play.moveTo(16, 13);
  play.lineTo(27, 19);
  play.lineTo(16, 25);
  play.closeSubpath();
  // The triangle is filled in the accent colour with no outline.
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  p.drawPath(play);
}

void drawHtmlPages(QPainter& p) {
  // A page with a folded corner and "</>".
  QPainterPath page;
  page.moveTo(8, 3);
  page.lineTo(25, 3);
  page.lineTo(33, 11);
  page.lineTo(33, 37);
  page.lineTo(8, 37);
  page.closeSubpath();
  p.setPen(QPen(kInk, 2.5));
  p.setBrush(Qt::white);
  p.drawPath(page);
  // The page path cuts the corner from (25, 3) to (33, 11), and these two lines draw the fold's
  // inner edges.
  p.drawLine(QPointF(25, 3), QPointF(25, 11));
  p.drawLine(QPointF(25, 11), QPointF(33, 11));
  p.setPen(QPen(kAccent, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({QPointF(17, 18), QPointF(12, 24), QPointF(17, 30)}));
  p.drawPolyline(QPolygonF({QPointF(24, 18), QPointF(29, 24), QPointF(24, 30)}));
  p.drawLine(QPointF(22, 17), QPointF(19, 31));
}

void drawResize(QPainter& p, bool larger) {
  // A picture frame with a minus or a plus badge.
  const QRectF frame = larger ? QRectF(3, 5, 26, 22) : QRectF(8, 10, 18, 15);
  p.setPen(QPen(kInk, 2.5));
  p.setBrush(QColor(214, 234, 248));
  p.drawRect(frame);
  QPainterPath hill;
  hill.moveTo(frame.left() + 1, frame.bottom() - 1);
  // The peak sits 40 percent across and 45 percent down; for the smaller frame that is x = 8 + 18
  // * 0.4 = 15.2 and y = 10 + 15 * 0.45 = 16.75.
  hill.lineTo(frame.left() + frame.width() * 0.4, frame.top() + frame.height() * 0.45);
  hill.lineTo(frame.right() - 1, frame.bottom() - 1);
  hill.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(kInk);
  p.drawPath(hill);
  p.setBrush(kAccent);
  p.drawEllipse(QPointF(29, 29), 9, 9);
  p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(24.5, 29), QPointF(33.5, 29));
  // The vertical bar turns the minus into a plus.
  if (larger) p.drawLine(QPointF(29, 24.5), QPointF(29, 33.5));
}

}  // namespace

QIcon toolIcon(ToolIcon kind) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (kind) {
    case ToolIcon::Options: drawOptions(p); break;
    case ToolIcon::SlideShow: drawSlideShow(p); break;
    case ToolIcon::HtmlPages: drawHtmlPages(p); break;
    case ToolIcon::Smaller: drawResize(p, false); break;
    case ToolIcon::Larger: drawResize(p, true); break;
  }
  p.end();
  // A ratio of 2 makes the 40-pixel pixmap occupy 20 x 20 logical pixels.
  pixmap.setDevicePixelRatio(2.0);
  return QIcon(pixmap);
}

}  // namespace lvx::app
