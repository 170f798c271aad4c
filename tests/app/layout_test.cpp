/*
 * Checks formLayout, the pure rule that places the menu bar, tool bar, progress bar, browser and
 * status bar for a client size, against fixed rectangles. It then checks that a shown main
 * window's children, splitter and status panels sit where that rule and the layout constants put
 * them, at three window sizes.
 */
#include "app/main_layout.h"

#include "main_window_fixture.h"

#include <QLabel>
#include <QMenuBar>
#include <QSplitter>

namespace lvx::app {
namespace {

TEST(FormLayout, PlacesThePartsForAClientSize) {
  struct Case {
    QSize client;
    int statusHeight;
    QRect menu, tool, progress, browser, status;
  } cases[] = {
      // The design size.
      {{426, 417}, 20, {4, 0, 418, 30}, {4, 30, 418, 28}, {4, 57, 418, 16}, {4, 73, 418, 321}, {4, 392, 418, 20}},
      {{800, 600}, 20, {4, 0, 792, 30}, {4, 30, 792, 28}, {4, 57, 792, 16}, {4, 73, 792, 504}, {4, 575, 792, 20}},
      {{1280, 800}, 23, {4, 0, 1272, 30}, {4, 30, 1272, 28}, {4, 57, 1272, 16}, {4, 73, 1272, 701},
       {4, 772, 1272, 23}},
      // Too small for anything: sizes stop at zero, places stay.
      {{6, 50}, 20, {4, 0, 0, 30}, {4, 30, 0, 28}, {4, 57, 0, 16}, {4, 73, 0, 0}, {4, 25, 0, 20}},
  };
  // Each row sits at x 4 with width client−8. The status top is height − status height − 5, and
  // the browser runs from 73 to 2 below it: for 426×417 that gives 392 and 321. At 6×50 the widths
  // and browser height stop at 0 and the status top is 25.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.client.width() << "x" << c.client.height());
    const MainLayout l = formLayout(c.client, c.statusHeight);
    EXPECT_EQ(l.menuBar, c.menu);
    EXPECT_EQ(l.toolBar, c.tool);
    EXPECT_EQ(l.progressBar, c.progress);
    EXPECT_EQ(l.browser, c.browser);
    EXPECT_EQ(l.statusBar, c.status);
    // The left panel is exactly as tall as the browser.
    EXPECT_EQ(l.leftPanelHeight, c.browser.height());
  }
}

using testing::MainWindowTest;

TEST_F(MainWindowTest, ChildrenFollowTheLayoutRuleAndTheSplittersKeepTheirPlaces) {
  auto form = makeForm();
  form->show();
  const auto check = [&](QSize client) {
    SCOPED_TRACE(::testing::Message() << client.width() << "x" << client.height());
    form->resize(client);
    // Lets the resize and the layout it triggers run before geometries are read.
    QCoreApplication::processEvents();
    // Fed the window's real size and status bar height, so the rule and the widgets are compared
    // on equal inputs.
    const MainLayout l = formLayout(form->size(), form->JfStatusBar1->height());
    EXPECT_EQ(form->JfPanelMenu1->geometry(), l.menuBar);
    EXPECT_EQ(form->JfPanel1->geometry(), l.toolBar);
    EXPECT_EQ(form->JfProgressBar1->geometry(), l.progressBar);
    EXPECT_EQ(form->JfPanel2->geometry(), l.browser);
    EXPECT_EQ(form->JfStatusBar1->geometry(), l.statusBar);
    EXPECT_EQ(form->JfPanel4->height(), l.leftPanelHeight);
    EXPECT_EQ(form->JfPanel4->width(), kLeftPanelWidth);
    EXPECT_EQ(form->ImageEnView1->height(), kPreviewHeight);
    EXPECT_EQ(form->JfSplitter2->handleWidth(), kSplitterWidth);
    // The grid takes the rest of the browser panel's width.
    EXPECT_EQ(form->ImageEnMView1->width(), l.browser.width() - kLeftPanelWidth - kSplitterWidth);
    // The status panels: 30, default, 100 and the rest.
    const widgets::StatusBarPanels* bar = form->JfStatusBar1;
    EXPECT_EQ(bar->panel(0)->geometry().left(), 0);
    EXPECT_EQ(bar->panel(0)->width(), 30);
    EXPECT_EQ(bar->panel(2)->width(), 100);
    EXPECT_GT(bar->panel(1)->geometry().left(), bar->panel(0)->geometry().right());
    EXPECT_GT(bar->panel(2)->geometry().left(), bar->panel(1)->geometry().right());
    EXPECT_GT(bar->panel(3)->geometry().left(), bar->panel(2)->geometry().right());
    // The last panel reaches the bar's right edge.
    EXPECT_EQ(bar->panel(3)->geometry().right(), bar->width() - 1);
  };
  check(kDesignClientSize);
  check(QSize(900, 640));
  check(QSize(500, 420));
}

}  // namespace
}  // namespace lvx::app
