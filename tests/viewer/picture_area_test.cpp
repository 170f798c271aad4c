// The viewer's image area under the mouse: dragging selects a rectangle in
// picture pixels at any zoom, a click drops the selection and zooms in, a
// right click zooms out.

#include "viewer/ui/picture_area.h"

#include "support/qt_app.h"
#include "support/sandbox.h"

#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace lvx::viewer {
namespace {

struct PictureAreaMouse : ::testing::Test {
  const bool appReady = (test::ensureQApplication(), true);
  PictureArea area;

  void SetUp() override {
    area.resize(500, 400);
    area.showNewPicture(test::makePicture(200, 100));
    area.show();
  }
  // Presses at picture point `from`, moves and releases at `to`.
  void drag(QPointF from, QPointF to) {
    const QPoint a = area.toViewport(from).toPoint();
    const QPoint b = area.toViewport(to).toPoint();
    QTest::mousePress(area.viewport(), Qt::LeftButton, {}, a);
    QTest::mouseMove(area.viewport(), (a + b) / 2);
    QTest::mouseMove(area.viewport(), b);
    QTest::mouseRelease(area.viewport(), Qt::LeftButton, {}, b);
  }
};

TEST_F(PictureAreaMouse, DraggingSelectsInPicturePixelsAtEveryZoom) {
  for (double zoom : {100.0, 200.0, 50.0}) {
    SCOPED_TRACE(zoom);
    area.setZoom(zoom);
    area.horizontalScrollBar()->setValue(0);
    area.verticalScrollBar()->setValue(0);
    drag({20, 10}, {60, 50});
    const QRect s = area.selection();
    EXPECT_NEAR(s.left(), 20, 2);
    EXPECT_NEAR(s.top(), 10, 2);
    EXPECT_NEAR(s.width(), 40, 3);
    EXPECT_NEAR(s.height(), 40, 3);
    EXPECT_EQ(area.zoom(), zoom);  // a drag does not zoom
  }
  // A drag beyond the picture is cut to it; backwards drags work too.
  area.setZoom(100);
  drag({150, 90}, {100, 40});
  EXPECT_TRUE(QRect(0, 0, 200, 100).contains(area.selection()));
  EXPECT_NEAR(area.selection().left(), 100, 2);
}

TEST_F(PictureAreaMouse, AClickDropsTheSelectionAndZoomsInARightClickZoomsOut) {
  area.setSelection(QRect(10, 10, 50, 30));
  const QPoint centre = area.toViewport({100, 50}).toPoint();
  QTest::mouseClick(area.viewport(), Qt::LeftButton, {}, centre);
  EXPECT_TRUE(area.selection().isEmpty());
  const double zoomedIn = area.zoom();
  EXPECT_GT(zoomedIn, 100);
  // The picture point under the pointer stays under it.
  EXPECT_NEAR(area.toPicture(centre).x(), 100, 2);
  QTest::mouseClick(area.viewport(), Qt::RightButton, {}, centre);
  EXPECT_LT(area.zoom(), zoomedIn);
}

}  // namespace
}  // namespace lvx::viewer
