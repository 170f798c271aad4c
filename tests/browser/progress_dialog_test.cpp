// The progress dialog TForm11 and its port: its looks, its place, and every
// way of closing it stopping the commands that use it.

#include "browser/ui/Unit11.h"
#include "platform/widgets/progress_bar_control.h"
#include "support/qt_app.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

#include <functional>

namespace lvx {
namespace {

// Objects released with deleteLater are only destroyed when DeferredDelete events are dispatched,
// so the tests send those events here. That lets them check, without running an event loop, that a
// closed dialog's form is really gone.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(ProgressDialog, LooksAsDesignedAndSitsTopmostInTheScreenCentre) {
  test::ensureQApplication();
  MainState state;
  ProgressDialog port(state.orphans, state.gallery);
  port.open("Scanning For Orphans");
  TForm11* w = port.form();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle(), "Creating HTML");
  EXPECT_EQ(w->size(), QSize(247, 134));
  EXPECT_EQ(w->minimumSize(), w->maximumSize());  // fixed size
  EXPECT_EQ(w->Label1->text(), "Scanning For Orphans");
  EXPECT_EQ(w->JfBitBtn1->text(), "Cancel");
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->isModal());
  EXPECT_EQ(w->parentWidget(), nullptr);
  EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowCloseButtonHint));
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The integer halves place the window's top-left corner: on a 1920x1080 screen at the origin, x
  // = 960 - 123 = 837 and y = 540 - 67 = 473.
  EXPECT_EQ(w->pos(), QPoint(screen.x() + screen.width() / 2 - 247 / 2, screen.y() + screen.height() / 2 - 134 / 2));

  port.setLabel("Copying Files");
  port.setMaximum(200);
  port.setPosition(50);
  EXPECT_EQ(w->Label1->text(), "Copying Files");
  EXPECT_EQ(w->JfProgressBar1->maximum(), 200);
  EXPECT_EQ(w->JfProgressBar1->position(), 50);
  port.close();
  EXPECT_FALSE(port.isOpen());
  flushDeletes();
}

TEST(ProgressDialog, EveryWayOfClosingSetsTheStopFlagsAndDestroysIt) {
  test::ensureQApplication();
  struct Case {
    const char* name;
    std::function<void(TForm11&)> close;
  } cases[] = {
      {"Cancel button", [](TForm11& w) { w.JfBitBtn1->click(); }},
      {"Escape",
       [](TForm11& w) {
         QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(w.JfBitBtn1, &press);  // the focused button lets it through
       }},
      {"window closed (Alt+F4)", [](TForm11& w) { w.close(); }},
  };
  // Each case builds its own MainState and port, so stop flags set by one way of closing cannot
  // leak into the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainState state;
    ProgressDialog port(state.orphans, state.gallery);
    port.open("Scanning For Orphans");
    // The QPointer turns null when the form is deleted. A raw pointer would dangle once the close
    // destroys the form.
    QPointer<TForm11> w = port.form();
    c.close(*w);
    // Each of the three closing paths must set all three flags: the orphan scan's, the copy's and
    // the build's.
    EXPECT_EQ(state.orphans.OrphanStop, 1);
    EXPECT_EQ(state.gallery.CopyCancelled, 1);
    EXPECT_EQ(state.gallery.BuildCancelled, 1);
    EXPECT_FALSE(port.isOpen());
    // Calls after the close do nothing.
    port.setPosition(3);
    port.setLabel("x");
    port.close();
    flushDeletes();
    // A null pointer after the flush shows the form was deleted, not just hidden.
    EXPECT_TRUE(w.isNull());
  }
}

TEST(ProgressDialog, EachOpenMakesAFreshDialog) {
  test::ensureQApplication();
  MainState state;
  ProgressDialog port(state.orphans, state.gallery);
  port.open("one");
  QPointer<TForm11> first = port.form();
  port.close();
  flushDeletes();
  port.open("two");
  // Checked only after the second open, which shows that open builds a new form rather than
  // reusing the old one.
  EXPECT_TRUE(first.isNull());
  ASSERT_NE(port.form(), nullptr);
  EXPECT_EQ(port.form()->Label1->text(), "two");
  port.close();
  flushDeletes();
}

}  // namespace
}  // namespace lvx
