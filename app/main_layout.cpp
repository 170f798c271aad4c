/*
 * Computes the main window's part rectangles from the client size and status bar height alone.
 */
#include "app/main_layout.h"

#include <algorithm>

namespace lvx::app {

namespace {
// The drawn title strip the layout once left room for above the menu bar.
constexpr int kTitleStrip = 30;
constexpr int kBrowserSlack = 48;
}  // namespace

MainLayout formLayout(QSize client, int statusBarHeight) {
  const int w = std::max(0, client.width() - 2 * kLeftMargin);
  const int h = client.height();
  MainLayout l;
  l.menuBar = QRect(kLeftMargin, kMenuBarTop, w, kMenuBarHeight);
  l.toolBar = QRect(kLeftMargin, kToolBarTop, w, kToolBarHeight);
  l.progressBar = QRect(kLeftMargin, kProgressBarTop, w, kProgressBarHeight);
  const int browserHeight =
      std::max(0, h - statusBarHeight - kToolBarHeight - kMenuBarHeight - kBrowserSlack + kTitleStrip);
  l.browser = QRect(kLeftMargin, kBrowserTop, w, browserHeight);
  l.leftPanelHeight = browserHeight;
  // The status bar top is the height less the status bar less 5; here 417 - 20 - 5 = 392.
  l.statusBar = QRect(kLeftMargin, h - statusBarHeight - 5, w, statusBarHeight);
  return l;
}

}  // namespace lvx::app
