/*
 * Drives the full-screen slide window TForm3 through Qt events and checks how it looks and
 * behaves. The fixture builds one hidden window over a MainState's show state. Each test calls
 * Show() first, and TearDown hides the window again. Keys and clicks go through
 * QApplication::sendEvent, so they are handled before the call returns and the test can read
 * SlideShowRunning, visibility or a recording IShowControl straight away. Drawing is checked by
 * grabbing widgets into images and reading pixels. The last test runs itself again in a child
 * process whose screen has a device pixel ratio of 2.
 */
#include "slideshow/ui/Unit3.h"

#include "support/image_compare.h"
#include "support/qt_app.h"
#include "support/sandbox.h"
#include "slideshow/slide_decoder.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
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
  // form is built from state.show, so state must be declared first: it is then constructed before
  // form and destroyed after it.
  MainState state;
  TForm3 form{state.show};
};

TEST_F(ShowWindowTest, BorderlessBlackAndAboveAllOverTheWholeScreen) {
  EXPECT_EQ(form.windowTitle(), "Form3");
  EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(form.isVisible());  // made hidden; shown for a show
  form.Show();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.geometry(), QGuiApplication::primaryScreen()->geometry());
  // On the ratio-2 screen of the last test, screenSize is expected as 1280 x 800 against a logical
  // 640 x 400, so this equality relies on the test screen having a ratio of 1.
  EXPECT_EQ(form.screenSize(), QGuiApplication::primaryScreen()->geometry().size());
  EXPECT_EQ(form.Image1->geometry(), form.rect());
}

TEST_F(ShowWindowTest, EscapeOrAClickStopsTheShowAndHidesTheWindow) {
  // Both passes use the same window, so each pass calls Show() again after the previous stop hid
  // it.
  for (bool escape : {true, false}) {
    SCOPED_TRACE(escape ? "Escape" : "click");
    form.Show();
    state.show.SlideShowRunning = 1;
    if (escape) {
      QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
      QApplication::sendEvent(&form, &key);
    } else {
      const QPointF at(10, 10);
      // The events go to Image1, so the local position is in Image1's coordinates. A press with
      // the button held, then a release with no buttons held, makes one whole click.
      QMouseEvent press(QEvent::MouseButtonPress, at, form.Image1->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
      QMouseEvent release(QEvent::MouseButtonRelease, at, form.Image1->mapToGlobal(at), Qt::LeftButton,
                          Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(form.Image1, &press);
      QApplication::sendEvent(form.Image1, &release);
    }
    EXPECT_EQ(state.show.SlideShowRunning, 0);
    EXPECT_FALSE(form.isVisible());
  }
  // Any other key does nothing.
  form.Show();
  state.show.SlideShowRunning = 1;
  // A key that also carries text ("a") must still neither stop the show nor hide the window.
  QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QApplication::sendEvent(&form, &other);
  EXPECT_EQ(state.show.SlideShowRunning, 1);
  EXPECT_TRUE(form.isVisible());
}

// Keeps each call's name in order, so a row's expected list holds at most one name.
struct RecordingControl : slideshow::IShowControl {
  void nextSlide() override { calls << QStringLiteral("next"); }
  void previousSlide() override { calls << QStringLiteral("previous"); }
  void togglePause() override { calls << QStringLiteral("pause"); }
  QStringList calls;
};

TEST_F(ShowWindowTest, RightSpaceLeftAndPSteerTheShowOthersWithCtrlOrAltDoNot) {
  RecordingControl control;
  form.setShowControl(&control);
  form.Show();
  state.show.SlideShowRunning = 1;
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* call;  // empty: none
  } rows[] = {
      {Qt::Key_Right, Qt::NoModifier, "next"},      {Qt::Key_Space, Qt::NoModifier, "next"},
      {Qt::Key_Left, Qt::NoModifier, "previous"},   {Qt::Key_P, Qt::NoModifier, "pause"},
      {Qt::Key_P, Qt::ShiftModifier, "pause"},      {Qt::Key_P, Qt::ControlModifier, ""},
      {Qt::Key_Right, Qt::AltModifier, ""},         {Qt::Key_Down, Qt::NoModifier, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    control.calls.clear();
    QKeyEvent key(QEvent::KeyPress, row.key, row.modifiers);
    QApplication::sendEvent(&form, &key);
    // *row.call is the first character: a non-empty name expects exactly that one call, and an
    // empty one expects none. Shift+P still pauses, while Ctrl+P and Alt+Right do nothing.
    EXPECT_EQ(control.calls, *row.call ? QStringList{QString::fromLatin1(row.call)} : QStringList{});
    EXPECT_EQ(state.show.SlideShowRunning, 1);  // none of them stops the show
    EXPECT_TRUE(form.isVisible());
  }
  // control is local to the test body and is destroyed before the fixture's form, so the window is
  // detached from it first.
  form.setShowControl(nullptr);
}

TEST_F(ShowWindowTest, PausedMarkShowsSmallAtTheTopRightAndLetsAClickStopTheShow) {
  form.Show();
  EXPECT_FALSE(form.Label1->isVisible());
  form.showPaused(true);
  ASSERT_TRUE(form.Label1->isVisible());
  EXPECT_EQ(form.Label1->text(), "Paused");
  const QRect mark = form.Label1->geometry();
  EXPECT_TRUE(form.rect().contains(mark));
  EXPECT_LT(mark.width(), form.width() / 4);
  EXPECT_GT(mark.left(), form.width() / 2);
  EXPECT_LT(mark.bottom(), form.height() / 4);
  // Drawn over the picture: white text on a dark mark.
  const QImage shot = form.grab().toImage();
  // Scans the row through the mark's centre for any pixel brighter than grey 200, that is, the
  // white text.
  bool light = false;
  for (int x = mark.left(); x <= mark.right(); ++x)
    light |= qGray(shot.pixel(x, mark.center().y())) > 200;
  EXPECT_TRUE(light);
  // A click on the mark reaches the picture and stops the show.
  state.show.SlideShowRunning = 1;
  const QPointF at = mark.center();
  // Positions are in form coordinates but the events go to Image1; the two agree because Image1
  // covers the whole form rect.
  QMouseEvent press(QEvent::MouseButtonPress, at, form.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, form.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  // The label sits over the picture, yet the widget found at its centre must be Image1, so clicks
  // on the mark fall through to the picture.
  QWidget* target = form.childAt(mark.center());
  ASSERT_TRUE(target);
  EXPECT_EQ(target, form.Image1);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
  EXPECT_EQ(state.show.SlideShowRunning, 0);
  form.showPaused(false);
  EXPECT_FALSE(form.Label1->isVisible());
}

TEST_F(ShowWindowTest, SurfaceDrawsPicturesCentredOnBlackFittedKeepingTheirProportions) {
  form.Show();
  const QSize screen = form.screenSize();
  QImage small(100, 60, QImage::Format_RGB32);
  small.fill(Qt::red);
  // ResizePicture takes the height first, then the width.
  form.ResizePicture(small.height(), small.width());
  form.showPicture(small);
  QImage drawn = form.Image1->grab().toImage();
  // Centred with truncating halves, e.g. on a 1280 x 800 screen the 100 x 60 picture starts at
  // (590, 370) and ends at (689, 429).
  const QPoint topLeft((screen.width() - 100) / 2, (screen.height() - 60) / 2);
  EXPECT_EQ(drawn.pixelColor(topLeft), QColor(Qt::red));
  EXPECT_EQ(drawn.pixelColor(topLeft + QPoint(99, 59)), QColor(Qt::red));
  EXPECT_EQ(drawn.pixelColor(topLeft - QPoint(1, 1)), QColor(Qt::black));
  EXPECT_EQ(drawn.pixelColor(0, 0), QColor(Qt::black));

  // Twice as wide as the screen and as tall: half the screen's height, with
  // black above and below, never stretched over the whole screen.
  QImage wide(2 * screen.width(), screen.height(), QImage::Format_RGB32);
  wide.fill(Qt::green);
  form.ResizePicture(wide.height(), wide.width());
  form.showPicture(wide);
  drawn = form.Image1->grab().toImage();
  // Fitting 2W x H into W x H gives W x H/2, starting at H/4. On 1280 x 800 the green band runs
  // from y 200 to 599; the probes sit two pixels off each edge (198, 202, 597, 601), so edge
  // rounding cannot flip them.
  const int top = screen.height() / 4;
  EXPECT_EQ(drawn.pixelColor(0, top - 2), QColor(Qt::black));
  EXPECT_EQ(drawn.pixelColor(0, top + 2), QColor(Qt::green));
  EXPECT_EQ(drawn.pixelColor(screen.width() - 1, screen.height() - top - 3), QColor(Qt::green));
  EXPECT_EQ(drawn.pixelColor(screen.width() - 1, screen.height() - top + 1), QColor(Qt::black));
}

// A screen of pixel ratio 2 (logical 640 x 400, 1280 x 800 pixels): this test
// runs itself again in a process whose window system has such a screen.
TEST(ShowWindowOnAHighResolutionScreen, OnePicturePixelLandsOnOneScreenPixel) {
  // Parent branch: it launches a child on the ratio-2 screen with the variable's name and this
  // test's full name, so the child runs only this test and takes the branch below.
  if (qEnvironmentVariableIsEmpty("LVX_HIGH_RESOLUTION_RUN")) {
    test::ensureQApplication();
    const test::ChildRun run = test::runOnScreen(QSize(640, 400), 2, "LVX_HIGH_RESOLUTION_RUN", QStringLiteral("ShowWindowOnAHighResolutionScreen.OnePicturePixelLandsOnOneScreenPixel"));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // Checks the child's gtest summary as well as its exit code, so a child that ran no test does
    // not pass.
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
    return;
  }
  test::ensureQApplication();
  // The child's screen must really have a ratio of 2, or the pixel comparison below would prove
  // nothing.
  ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
  MainState state;
  TForm3 form(state.show);
  EXPECT_EQ(form.screenSize(), QSize(1280, 800));
  // A checkerboard of single pixels as large as the screen: shown at its own
  // size it must stay a checkerboard, not turn grey.
  QImage board(1280, 800, QImage::Format_RGB32);
  for (int y = 0; y < board.height(); ++y)
    for (int x = 0; x < board.width(); ++x) board.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
  test::Sandbox box;
  // The board goes through the real PNG decode and fit. Its 1280 x 800 equals screenSize, so the
  // fit must leave it unchanged.
  const slideshow::Slide slide =
      slideshow::decodeSlide(box.write(QStringLiteral("board.png"), test::encodeWithQt(board, "png")), form.screenSize());
  ASSERT_EQ(slide.picture.size(), QSize(1280, 800));
  form.Show();
  form.ResizePicture(slide.header.height, slide.header.width);
  form.showPicture(slide.picture);
  // Converted to RGB32 so the comparison sees the same pixel format as board.
  const QImage drawn = form.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(drawn.size(), QSize(1280, 800));
  // firstDifferingPixel is empty when the images match; otherwise its description is printed.
  EXPECT_TRUE(test::firstDifferingPixel(drawn, board).isEmpty()) << test::firstDifferingPixel(drawn, board).toStdString();
  form.hide();
}

}  // namespace
}  // namespace lvx
