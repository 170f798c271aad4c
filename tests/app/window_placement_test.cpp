// Where the main window opens: three quarters of the screen, centred, at a
// first start; where it was left afterwards; back onto a screen when it
// would open off every one.

#include "app/main_layout.h"
#include "app/window_placement.h"
#include "main_window_fixture.h"

#include <QGuiApplication>
#include <QScreen>

namespace lvx::app {
namespace {

using testing::MainWindowTest;

TEST(WindowPlacement, AFirstStartTakesThreeQuartersOfTheScreenCentred) {
  struct Case {
    QRect available;
    QRect expected;
  } cases[] = {
      {{0, 0, 1280, 800}, {160, 100, 960, 600}},
      {{0, 0, 1920, 1050}, {240, 131, 1440, 787}},
      // A second screen to the right, a panel at the top of it.
      {{1920, 32, 1280, 992}, {2080, 156, 960, 744}},
      // A small screen: never below the design size, never beyond the screen.
      {{0, 0, 500, 440}, {37, 11, 426, 417}},
      {{0, 0, 400, 300}, {0, 0, 400, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.available.width() << "x" << c.available.height());
    // A screen away from the origin adds its own corner (2080 = 1920 + 160, 156 = 32 + 124). On
    // 500 x 440, three quarters would be 375 x 330, which is below the design size, so the design
    // size is centred instead. On 400 x 300 even that does not fit, so the whole available area is
    // taken.
    EXPECT_EQ(firstStartGeometry(c.available, kDesignClientSize), c.expected);
  }
}

// A window moves only when too little of it stays on a screen. At 1500, half over the 1920 edge,
// it stays. At 1900, showing only a sliver, it goes to 1120 = 1920 - 800, and its bottom at 1100
// comes up to 1080, giving 480. One overlapping the second screen most ends at 2600 = 3200 - 600
// on that screen. One bigger than its screen is shrunk to it, and with no screens at all it is
// left as it was.
TEST(WindowPlacement, AWindowOffEveryScreenIsBroughtBackOntoOne) {
  const QRect left(0, 0, 1920, 1080);
  const QRect right(1920, 0, 1280, 1024);
  struct Case {
    const char* what;
    QRect window;
    QList<QRect> screens;
    QRect expected;
  } cases[] = {
      {"on the screen", {100, 80, 800, 600}, {left}, {100, 80, 800, 600}},
      {"half over the right edge", {1500, 80, 800, 600}, {left}, {1500, 80, 800, 600}},
      {"on the second screen", {2200, 100, 800, 600}, {left, right}, {2200, 100, 800, 600}},
      {"the second screen is gone", {2200, 100, 800, 600}, {left}, {1120, 100, 800, 600}},
      {"title bar above the top", {300, -40, 800, 600}, {left}, {300, 0, 800, 600}},
      {"only a sliver on screen", {1900, 500, 800, 600}, {left}, {1120, 480, 800, 600}},
      {"far below and left", {-5000, 3000, 800, 600}, {left, right}, {0, 480, 800, 600}},
      {"larger than the screen it lands on", {5000, 0, 2000, 1200}, {right}, {1920, 0, 1280, 1024}},
      {"overlapping the second screen most", {3100, -700, 600, 800}, {left, right}, {2600, 0, 600, 800}},
      {"no screens known", {9000, 9000, 800, 600}, {}, {9000, 9000, 800, 600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(keepOnScreens(c.window, c.screens), c.expected);
  }
}

// With the frame margins passed in (4 on the sides and bottom, 30 for the title bar), the frame
// counts when placing. A window 790 tall cannot fit on an 800-high screen with 34 pixels of frame,
// so its height drops to 766 = 800 - 30 - 4.
TEST(WindowPlacement, TheFrameAroundTheWindowComesBackOntoTheScreenToo) {
  const QRect screen(0, 0, 1280, 800);
  const QMargins frame(4, 30, 4, 4);
  struct Case {
    const char* what;
    QRect window;
    QRect expected;
  } cases[] = {
      {"reachable", {100, 100, 800, 600}, {100, 100, 800, 600}},
      {"below the screen", {100, 2000, 800, 600}, {100, 166, 800, 600}},
      {"right of the screen", {5000, 100, 800, 600}, {472, 100, 800, 600}},
      {"too tall with its frame", {100, 2000, 800, 790}, {100, 0, 800, 766}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(keepOnScreens(c.window, {screen}, frame), c.expected);
  }
}

TEST_F(MainWindowTest, TheFirstStartOpensAtThreeQuartersOfTheScreenWithTheLayoutApplied) {
  auto form = makeForm();
  // Before show() the form keeps the design size; the first-start geometry is applied only when it
  // is shown.
  EXPECT_EQ(form->size(), kDesignClientSize);  // until it is shown
  form->show();
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect expected = firstStartGeometry(available, kDesignClientSize);
  EXPECT_EQ(form->geometry(), expected);
  // The frame's centre may sit a pixel or two off the screen's, because the halves are rounded
  // down.
  EXPECT_LE((form->frameGeometry().center() - available.center()).manhattanLength(), 2);
  EXPECT_NEAR(form->width(), available.width() * 3 / 4, 1);
  EXPECT_NEAR(form->height(), available.height() * 3 / 4, 1);
  // The layout is recomputed from the shown size and the status bar's real height, so the browser
  // panel and status bar must already match the new size.
  const MainLayout l = formLayout(form->size(), form->JfStatusBar1->height());
  EXPECT_EQ(form->JfPanel2->geometry(), l.browser);
  EXPECT_EQ(form->JfStatusBar1->geometry(), l.statusBar);
  EXPECT_EQ(form->ImageEnView1->height(), kPreviewHeight);
}

TEST_F(MainWindowTest, ASavedPlacementOffEveryScreenOpensOnOne) {
  prepareSettings([](settings::SettingsStore& s) {
    // A position far beyond any screen; the stored size is expected to survive while the position
    // is corrected.
    s.writeInteger("TForm1/Left", 40000);
    s.writeInteger("TForm1/Top", 30000);
    s.writeInteger("TForm1/Width", 500);
    s.writeInteger("TForm1/Height", 420);
    s.writeInteger("TForm1/State", 0);
  });
  auto form = makeForm();
  form->show();
  const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(form->size(), QSize(500, 420));
  // Its top edge, where the title bar is, lies wholly on the screen.
  const QRect frame = form->frameGeometry();
  // Only a strip kReachableHeight tall at the frame's top, where the title bar lies, has to be on
  // the screen.
  EXPECT_TRUE(available.contains(QRect(frame.topLeft(), QSize(frame.width(), kReachableHeight))))
      << frame.x() << "," << frame.y();
}

TEST_F(MainWindowTest, TheFramePositionAndClientSizeAreKeptFromRunToRun) {
  QRect frame, client;
  {
    auto form = makeForm();
    form->show();
    form->setGeometry(QRect(70, 60, 520, 430));
    frame = form->frameGeometry();
    client = form->geometry();
    // Closing writes the placement to the settings, and the second form below reads it back.
    form->close();  // the close event takes the placement while the window is shown
  }
  processLists().create();
  auto form = makeForm();
  form->show();
  EXPECT_EQ(form->frameGeometry(), frame);
  EXPECT_EQ(form->geometry(), client);
}

}  // namespace
}  // namespace lvx::app
