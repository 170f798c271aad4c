// The slide show and the Options dialog through the real main window.

#include "main_window_fixture.h"

#include "support/qt_app.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace lvx::app {
namespace {

using testing::MainWindowTest;
namespace keys = settings::keys;

// Encodes a 64 x 48 picture of one colour as PNG bytes, so a test can tell which file the show
// displays by sampling any pixel.
QByteArray solidPng(QColor colour) {
  QImage img(64, 48, QImage::Format_RGB32);
  img.fill(colour);
  return test::encodeWithQt(img, "png");
}

// The show window must already exist after construction and stay hidden. Among the main window's
// children it must come before Form2.
TEST_F(MainWindowTest, ShowWindowIsMadeHiddenAtStartUpBeforeTheRenameDialog) {
  auto form = makeForm();
  ASSERT_TRUE(form->Form3);
  EXPECT_FALSE(form->Form3->isVisible());
  const QObjectList children = form->children();
  EXPECT_LT(children.indexOf(form->Form3.get()), children.indexOf(form->Form2.get()));
}

TEST_F(MainWindowTest, F3PlaysTheSelectedFolderAndEscapeStopsItLeavingTheClipboardAlone) {
  const QString folder = sandbox.mkdir(QStringLiteral("pictures"));
  sandbox.write(QStringLiteral("pictures/a.png"), solidPng(Qt::red));
  sandbox.write(QStringLiteral("pictures/b.png"), solidPng(Qt::green));
  sandbox.write(QStringLiteral("pictures/sub/c.png"), solidPng(Qt::blue));
  prepareSettings([](settings::SettingsStore& s) {
    settings::write(s, keys::Sequence, 0);
    settings::write(s, keys::DelaySeconds, 2);  // the first pause lasts over a second
  });
  auto form = makeForm();
  form->show();
  QApplication::setActiveWindow(form.get());
  form->JamShellTree1->selectFolder(folder);
  // The grid holds two cells because c.png lies in a subfolder; the show list checked at the end
  // still counts three, so the show also takes pictures from subfolders.
  ASSERT_TRUE(waitFor([&] { return form->ImageEnMView1->imageCount() == 2; }));
  // Known clipboard text is set here so the end of the test can prove the show leaves the
  // clipboard untouched.
  QGuiApplication::clipboard()->setText(QStringLiteral("the user's own text"));

  // During the first picture's pause: look at the window, then press Escape.
  struct Seen {
    bool visible = false, onTop = false;
    QColor centre;
    QRect geometry;
  } seen;
  bool escaped = false;
  QTimer poll;
  poll.setInterval(20);
  // Because the F3 key press only returns when the show ends, this poll runs in the event loop
  // served meanwhile. It waits until the show window is visible with a picture, records what it
  // sees, then sends Escape. The escaped flag keeps later ticks from acting again.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    TForm3* show = form->Form3.get();
    if (escaped || !show->isVisible() || show->Image1->picture().isNull()) return;
    seen.visible = true;
    seen.onTop = show->windowFlags() & Qt::WindowStaysOnTopHint;
    seen.geometry = show->geometry();
    const QImage shot = show->Image1->grab().toImage();
    seen.centre = shot.pixelColor(shot.width() / 2, shot.height() / 2);
    escaped = true;
    QTest::keyClick(show, Qt::Key_Escape);
  });
  poll.start();

  QTest::keyClick(form.get(), Qt::Key_F3);  // returns when the show has ended
  poll.stop();

  ASSERT_TRUE(escaped) << "the show window never showed a picture";
  EXPECT_TRUE(seen.visible);
  EXPECT_TRUE(seen.onTop);
  // The show window covers the whole screen it is on.
  EXPECT_EQ(seen.geometry, form->Form3->screen()->geometry());
  EXPECT_EQ(seen.centre, QColor(Qt::red));  // forward: a.png first
  EXPECT_FALSE(form->Form3->isVisible());
  EXPECT_EQ(form->State.show.SlideShowRunning, 0);
  // No second picture came after Escape.
  EXPECT_EQ(form->Form3->Image1->picture().pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(form->Lists.SlideShowList->size(), 3);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's own text"));
}

// Escape, or closing the main window (File > Exit), during a long pause ends
// the pause at once: the show returns and the program can end.
TEST_F(MainWindowTest, AStopOrCloseRequestEndsTheShowsPauseAtOnce) {
  const QString folder = sandbox.mkdir(QStringLiteral("pictures"));
  sandbox.write(QStringLiteral("pictures/a.png"), solidPng(Qt::red));
  sandbox.write(QStringLiteral("pictures/b.png"), solidPng(Qt::green));
  prepareSettings([](settings::SettingsStore& s) {
    settings::write(s, keys::Sequence, 0);
    settings::write(s, keys::DelaySeconds, 60);
  });
  // Runs the same show twice, stopping it first with Escape and then by closing the main window.
  // Each pass builds a new form, so the process lists are re-created here if the previous pass's
  // close released them.
  for (const bool closeMainWindow : {false, true}) {
    SCOPED_TRACE(closeMainWindow ? "main window closed" : "Escape");
    if (!processLists().alive()) processLists().create();
    auto form = makeForm();
    form->show();
    QApplication::setActiveWindow(form.get());
    form->JamShellTree1->selectFolder(folder);
    ASSERT_TRUE(waitFor([&] { return form->ImageEnMView1->imageCount() == 2; }));
    bool stopped = false;
    QElapsedTimer sinceStop;
    QTimer poll;
    poll.setInterval(20);
    // The stopwatch starts at the stop request, so the elapsed check measures only how long the
    // 60-second pause took to end.
    QObject::connect(&poll, &QTimer::timeout, [&] {
      TForm3* show = form->Form3.get();
      if (stopped || !show->isVisible() || show->Image1->picture().isNull()) return;
      stopped = true;
      sinceStop.start();
      if (closeMainWindow)
        form->close();
      else
        QTest::keyClick(show, Qt::Key_Escape);
    });
    poll.start();
    QTest::keyClick(form.get(), Qt::Key_F3);  // returns when the show has ended
    poll.stop();
    ASSERT_TRUE(stopped);
    // Far sooner than the minute the pause would have lasted.
    EXPECT_LT(sinceStop.elapsed(), 15000);
    EXPECT_FALSE(form->Form3->isVisible());
    EXPECT_EQ(form->State.show.SlideShowRunning, 0);
    // Still the first picture: the show never reached b.png after the stop.
    EXPECT_EQ(form->Form3->Image1->picture().pixelColor(0, 0), QColor(Qt::red));
  }
}

// The Edit menu item and the toolbar button each open a dialog titled Sequence, recorded by the
// fixture's modal catcher. Neither dialog is confirmed, so no delay setting reaches the store.
TEST_F(MainWindowTest, OptionsOpensFromTheEditMenuAndTheToolButton) {
  auto form = makeForm();
  form->show();
  form->JfMenuItem48->trigger();
  form->JfSpeedButton7->click();
  ASSERT_EQ(modals.boxes().size(), 2u);
  EXPECT_EQ(modals.boxes()[0].title, "Sequence");
  EXPECT_EQ(modals.boxes()[1].title, "Sequence");
  // Closed without "Ok": nothing written.
  EXPECT_FALSE(form->Settings.exists("DelaySeconds"));
}

}  // namespace
}  // namespace lvx::app
