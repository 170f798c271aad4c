#include "slideshow/ui/Unit3.h"

#include "support/qt_app.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <gtest/gtest.h>

namespace lvx {
namespace {

class ShowWindowTest : public ::testing::Test {
 protected:
  // Before the fixture's window is made.
  static void SetUpTestSuite() { test::ensureQApplication(); }
  void TearDown() override { form.hide(); }
  MainState state;
  TForm3 form{state};
};

TEST_F(ShowWindowTest, BorderlessBlackAndAboveAllOverTheWholeScreen) {
  EXPECT_EQ(form.windowTitle(), "Form3");
  EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(form.isVisible());  // made hidden; shown for a show
  form.Show();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.geometry(), QGuiApplication::primaryScreen()->geometry());
  EXPECT_EQ(form.screenSize(), QGuiApplication::primaryScreen()->geometry().size());
  EXPECT_EQ(form.Image1->geometry(), form.rect());
}

TEST_F(ShowWindowTest, EscapeOrAClickStopsTheShowAndHidesTheWindow) {
  for (bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "click");
    form.Show();
    state.SlideShowRunning = 1;
    if (escape) {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(&form, &key);
    } else {
      const QPointF at(10, 10);
      QMouseEvent press(QEvent::MouseButtonPress, at, form.Image1->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
      QMouseEvent release(QEvent::MouseButtonRelease, at, form.Image1->mapToGlobal(at), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(form.Image1, &press);
      QApplication::sendEvent(form.Image1, &release);
    }
    EXPECT_EQ(state.SlideShowRunning, 0);
    EXPECT_FALSE(form.isVisible());
  }
  // Any other key does nothing.
  form.Show();
  state.SlideShowRunning = 1;
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
  QApplication::sendEvent(&form, &space);
  EXPECT_EQ(state.SlideShowRunning, 1);
  EXPECT_TRUE(form.isVisible());
}

TEST_F(ShowWindowTest, SurfaceDrawsNarrowPicturesCentredOnBlackAndStretchesWideOnes) {
  form.Show();
  const QSize screen = form.screenSize();
  QImage small(100, 60, QImage::Format_RGB32);
  small.fill(Qt::red);
  form.ResizePicture(small.height(), small.width());
  form.showPicture(small);
  QImage drawn = form.Image1->grab().toImage();
  const QPoint topLeft((screen.width() - 100) / 2, (screen.height() - 60) / 2);
  EXPECT_EQ(drawn.pixelColor(topLeft), QColor(Qt::red));
  EXPECT_EQ(drawn.pixelColor(topLeft + QPoint(99, 59)), QColor(Qt::red));
  EXPECT_EQ(drawn.pixelColor(topLeft - QPoint(1, 1)), QColor(Qt::black));
  EXPECT_EQ(drawn.pixelColor(0, 0), QColor(Qt::black));

  QImage wide(screen.width(), 10, QImage::Format_RGB32);
  wide.fill(Qt::green);
  form.ResizePicture(wide.height(), wide.width());
  EXPECT_TRUE(form.Image1->stretch());
  form.showPicture(wide);
  drawn = form.Image1->grab().toImage();
  EXPECT_EQ(drawn.pixelColor(0, 0), QColor(Qt::green));
  EXPECT_EQ(drawn.pixelColor(screen.width() - 1, screen.height() - 1), QColor(Qt::green));
}

}  // namespace
}  // namespace lvx
