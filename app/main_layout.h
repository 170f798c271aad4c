#pragma once
// Where the main window's parts go for a given client size (the window's
// resize rule), kept apart from the window so it can be checked by itself.

#include <QRect>
#include <QSize>

namespace lvx::app {

inline constexpr int kLeftMargin = 4;
inline constexpr int kMenuBarTop = 0;
inline constexpr int kMenuBarHeight = 30;
inline constexpr int kToolBarTop = 30;
inline constexpr int kToolBarHeight = 28;
inline constexpr int kProgressBarTop = 57;
inline constexpr int kProgressBarHeight = 16;
inline constexpr int kBrowserTop = 73;
inline constexpr int kLeftPanelWidth = 182;  // tree and preview
inline constexpr int kPreviewHeight = 143;
inline constexpr int kSplitterWidth = 7;
inline constexpr QSize kDesignClientSize{426, 417};

struct MainLayout {
  QRect menuBar;      // JfPanelMenu1
  QRect toolBar;      // JfPanel1
  QRect progressBar;  // JfProgressBar1
  QRect browser;      // JfPanel2 (JfPanel4 inside it is as high)
  QRect statusBar;    // JfStatusBar1
  int leftPanelHeight = 0;
};

// For client width W and height H: every part W - 8 wide at x = 4; the status
// bar's top H - (its height) - 5; the browser panel and the left panel
// H - status - tool bar - menu bar - 18 high (the window frame's title strip
// is not part of the client area, so everything sits 30 pixels higher than
// under a drawn title). Sizes never go below zero.
MainLayout formLayout(QSize client, int statusBarHeight);

}  // namespace lvx::app
