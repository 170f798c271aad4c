/*
 * Exercises the Qt widget layer under an offscreen QApplication: the thumbnail grid's layout, hit
 * testing, selection, keys, painting and cache; the folder tree's selection and folder-making
 * events; and the thin status bar, progress, prompt, pump and clipboard wrappers. A shared fixture
 * creates one application for the whole program and skips tests when a different application
 * object already exists. The Grid and Tree helpers build a shown widget and push every signal it
 * raises into vectors or string lists, which tests compare against exact expected sequences.
 * Because layout, painting and directory loading are queued, many tests pump events with
 * processEvents or waitFor before asserting.
 */
#include "platform/widgets/folder_tree_view.h"
#include "platform/widgets/image_view.h"
#include "platform/widgets/progress_bar_control.h"
#include "platform/widgets/qt_clipboard.h"
#include "platform/widgets/qt_message_pump.h"
#include "platform/widgets/qt_prompts.h"
#include "platform/widgets/status_bar_panels.h"
#include "platform/widgets/thumb_cache.h"
#include "platform/widgets/thumb_grid_view.h"
#include "support/context_menu.h"
#include "support/fifo_rescue.h"
#include "support/modal_catcher.h"
#include "support/qstring_printer.h"
#include "support/sandbox.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMetaObject>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

namespace lvx::widgets {
namespace {

class WidgetsTest : public ::testing::Test {
 protected:
  // Returns early when any application object already exists, so a second suite never builds
  // another. setenv is called with overwrite 0, so a QT_QPA_PLATFORM already set in the
  // environment wins over offscreen.
  static void SetUpTestSuite() {
    if (QCoreApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QApplication keeps references to argc and argv, so both are static and outlive the
    // application.
    static int argc = 1;
    static char name[] = "lumivex-widget-tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives for the whole test program
  }
  // If a plain QCoreApplication or QGuiApplication was created first, qobject_cast yields null and
  // no widget can be built, so each test is skipped rather than crashing.
  void SetUp() override {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
      GTEST_SKIP() << "needs a QApplication, another application object runs";
  }

  // Pumps events in slices of up to 20 ms until done() holds or timeoutMs pass. It then asks
  // done() once more, so a condition met during the last slice still counts as success.
  static bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
  }
};

// ---------------------------------------------------------------------------
// ThumbGridView

// A shown grid whose viewport is `width` x `height` with `count` cells.
struct Grid {
  // Signal connections are made in the constructor, so the view must outlive them; it is the first
  // member and is destroyed last.
  ThumbGridView view;
  // Index of every imageSelect, in order; tests clear it to isolate one step.
  std::vector<int> selects;
  // Key codes the grid did not handle itself and passed on through gridKeyDown.
  std::vector<int> keys;
  // With no frame and no vertical scroll bar, the viewport is exactly width x height, so cell
  // positions follow from width alone. The default file does not exist, so cells draw empty unless
  // a test supplies pictures.
  Grid(int width, int height, int count, const QString& file = QStringLiteral("/no/such/thumb.jpg")) {
    view.setFrameStyle(QFrame::NoFrame);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // a fixed viewport width
    view.resize(width, height);
    for (int i = 0; i < count; ++i) view.appendImage(file);
    QObject::connect(&view, &ThumbGridView::imageSelect, [this](int i) { selects.push_back(i); });
    QObject::connect(&view, &ThumbGridView::gridKeyDown, [this](int k, Qt::KeyboardModifiers) { keys.push_back(k); });
    // Shown and pumped once, so the resize and layout have taken effect before any geometry is
    // asserted.
    view.show();
    QCoreApplication::processEvents();
  }
  void press(int key) {
    // Only a key press is sent, synchronously, with no release; the grid reacts to presses.
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &e);
  }
};

// Columns are the 4 px left margin plus whole (cell + 4) steps: (316 - 4) / 104 = 3, while 315
// gives 311 / 104 = 2; a client narrower than one cell, or zero, still gets one column.
TEST_F(WidgetsTest, GridColumnsAreWhatFitsTheClientWidth) {
  struct Case {
    int client, cell, columns;
  } cases[] = {
      {316, 100, 3},  // 4 + 3 x (100 + 4)
      {315, 100, 2},
      {107, 100, 1},
      {50, 100, 1},   // at least one
      {0, 100, 1},
      {418, 50, 7},   // (418 - 4) / 54
      {1000, 150, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.client << " / " << c.cell);
    EXPECT_EQ(ThumbGridView::columnsFor(c.client, c.cell), c.columns);
  }
  Grid g(316, 400, 7);
  EXPECT_EQ(g.view.columnCount(), 3);
  // The new cell width of 50 gives (316 - 4) / 54 = 5 columns, so the column count follows the
  // thumbnail size without a resize.
  g.view.setThumbSize(50, 60);
  EXPECT_EQ(g.view.columnCount(), 5);
}

TEST_F(WidgetsTest, GridHitTestingIsArithmetic) {
  // Cells sit on a 104 px pitch with 4 px gaps, so a point in a gap or margin maps to -1, as does
  // a point in a grid slot past the last image.
  Grid g(316, 300, 7);  // 3 columns, rows at y 4..103, 108..207, 212..311
  struct Case {
    int x, y, index;
  } cases[] = {
      {4, 4, 0},     {103, 103, 0}, {104, 50, -1},  // right border of cell 0
      {108, 4, 1},   {212, 50, 2},  {2, 2, -1},     {-5, 10, -1},
      {50, 105, -1},                                // bottom border
      {50, 108, 3},  {212, 212, -1},                // cell 8 does not exist
      {4, 212, 6},   {315, 50, -1},                 // right of the last column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ")");
    EXPECT_EQ(g.view.imageAtPos(c.x, c.y), c.index);
  }
  // Index 4 is row 1, column 1, whose top-left is 4 + 104 = 108 on both axes.
  EXPECT_EQ(g.view.cellRect(4), QRect(108, 108, 100, 100));
  // Scrolled down one row, the same point is one row further.
  Grid tall(316, 300, 30);
  // Scrolling by one row pitch (104) shifts hit testing by three cells, and cellRect answers in
  // viewport coordinates, so cell 3 now sits where cell 0 was.
  tall.view.verticalScrollBar()->setValue(104);
  EXPECT_EQ(tall.view.imageAtPos(4, 4), 3);
  EXPECT_EQ(tall.view.cellRect(3), QRect(4, 4, 100, 100));
}

// Deleting keeps the selection on the same index when possible, moves it to the new last cell when
// the last was removed, and leaves it at -1 when the grid empties or nothing was selected.
TEST_F(WidgetsTest, GridDeletionMovesTheSelectionWithoutRaisingSelect) {
  struct Case {
    int count, selected, removed, after;
  } cases[] = {
      {3, 1, 1, 1},    // stays on the index
      {3, 2, 2, 1},    // the new last cell
      {3, 0, 2, 0},
      {1, 0, 0, -1},   // empty
      {3, -1, 1, -1},  // nothing selected stays so
      {3, 1, 5, 1},    // out of range: nothing happens
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.count << " cells, selected " << c.selected << ", delete " << c.removed);
    Grid g(316, 300, c.count);
    g.view.setSelectedImage(c.selected);
    g.view.deleteImage(c.removed);
    EXPECT_EQ(g.view.selectedImage(), c.after);
    // A removal index outside the grid leaves the count as it was.
    EXPECT_EQ(g.view.imageCount(), c.removed < c.count ? c.count - 1 : c.count);
    // The selection moved without any imageSelect, so a deletion does not reload the preview.
    EXPECT_TRUE(g.selects.empty());
  }
}

TEST_F(WidgetsTest, GridNavigationKeysMoveTheSelectionAndRaiseSelect) {
  // Rows sit at 4..103 and 108..207; the viewport height of 220 holds two whole rows, so a page
  // step is 2 x 3 = 6 cells.
  Grid g(316, 220, 10);  // 3 columns, two rows per page
  struct Step {
    int key;
    int selected;
    bool raised;
  } steps[] = {
      {Qt::Key_Right, 0, true},  // from nothing to the first cell
      {Qt::Key_Right, 1, true},    {Qt::Key_Down, 4, true},     {Qt::Key_Left, 3, true},
      {Qt::Key_Up, 0, true},       {Qt::Key_Up, 0, false},      // already on the top row
      {Qt::Key_Left, 0, false},    {Qt::Key_End, 9, true},      {Qt::Key_Down, 9, false},
      {Qt::Key_Right, 9, false},   {Qt::Key_Home, 0, true},     {Qt::Key_PageDown, 6, true},
      {Qt::Key_PageDown, 9, true}, {Qt::Key_PageUp, 3, true},   {Qt::Key_PageUp, 0, true},
      {Qt::Key_Down, 3, true},     {Qt::Key_Down, 6, true},     {Qt::Key_Down, 9, true},
  };
  for (const Step& s : steps) {
    // QKeySequence turns the key code into a readable name for the failure trace.
    SCOPED_TRACE(::testing::Message() << "key " << QKeySequence(s.key).toString().toStdString() << " to "
                                      << s.selected);
    // Cleared before each key so only that key's signal is compared.
    g.selects.clear();
    g.press(s.key);
    EXPECT_EQ(g.view.selectedImage(), s.selected);
    EXPECT_EQ(g.selects, s.raised ? std::vector<int>{s.selected} : std::vector<int>{});
  }
  // The selected cell was scrolled into view.
  EXPECT_TRUE(g.view.viewport()->rect().contains(g.view.cellRect(9)));
  // Other keys are the window's.
  g.selects.clear();
  // Keys the grid does not use for navigation reach the window through gridKeyDown and change no
  // selection.
  g.press(Qt::Key_Delete);
  g.press(Qt::Key_Return);
  EXPECT_EQ(g.keys, (std::vector<int>{Qt::Key_Delete, Qt::Key_Return}));
  EXPECT_TRUE(g.selects.empty());
}

TEST_F(WidgetsTest, GridClicksSelectAndDoubleClicksAreReported) {
  Grid g(316, 300, 5);
  int doubles = 0;
  QObject::connect(&g.view, &ThumbGridView::gridDoubleClick, [&] { ++doubles; });
  // The event carries viewport coordinates plus their global position and goes to the viewport,
  // where the grid's mouse handling lives.
  const auto click = [&](QPoint p, QEvent::Type type = QEvent::MouseButtonPress) {
    QMouseEvent e(type, p, g.view.viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(g.view.viewport(), &e);
  };
  // (150, 50) lies inside cell 1 (x 108..207, y 4..103).
  click({150, 50});
  click({150, 50});  // the same cell again is a new selection (the preview reloads)
  click({2, 2});     // border: nothing
  // Two clicks on the same cell give two imageSelect signals, and the margin click gives none.
  EXPECT_EQ(g.selects, (std::vector<int>{1, 1}));
  EXPECT_EQ(g.view.selectedImage(), 1);
  // A double click is reported through gridDoubleClick, counted once.
  click({150, 50}, QEvent::MouseButtonDblClick);
  EXPECT_EQ(doubles, 1);
}

// A picture is scaled down to fit the 100 x 85 picture area and centred; a picture that already
// fits keeps its size.
TEST_F(WidgetsTest, GridPictureRectFitsCentresAndNeverEnlarges) {
  const QRect cell(10, 20, 100, 100);  // picture area 100 x 85 above the name band
  struct Case {
    QSize image;
    QRect drawn;
  } cases[] = {
      {{100, 85}, {10, 20, 100, 85}},
      {{20, 10}, {50, 57, 20, 10}},     // small: 100%, centred
      {{300, 150}, {10, 37, 100, 50}},  // wide: reduced to the width
      {{85, 170}, {60, 20, -1, 85}},    // tall: reduced to the height (width 42 or 43)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.image.width() << "x" << c.image.height());
    const QRect r = ThumbGridView::pictureRect(cell, c.image);
    // The -1 width selects the tolerant checks instead of an exact rectangle comparison.
    if (c.drawn.width() < 0) {
      EXPECT_EQ(r.height(), 85);
      EXPECT_NEAR(r.width(), 42, 1);
      EXPECT_NEAR(r.center().x(), cell.center().x(), 1);
      EXPECT_EQ(r.top(), 20);
    } else {
      EXPECT_EQ(r, c.drawn);
    }
  }
}

TEST_F(WidgetsTest, GridDrawsThumbnailsEmptyCellsForBadFilesAndReportsEachCell) {
  test::Sandbox box;
  QImage red(20, 10, QImage::Format_RGB32);
  red.fill(Qt::red);
  const QString good = box.file("good.png");
  ASSERT_TRUE(red.save(good));
  // The file is named as a JPEG but holds text, so decoding it fails.
  const QString garbage = box.write("garbage.jpg", "not a picture at all");

  // An empty grid, so the three appended files take indexes 0, 1 and 2 in one row.
  Grid g(316, 220, 0);
  g.view.appendImage(good);
  g.view.appendImage(box.file("missing.jpg"));
  g.view.appendImage(garbage);
  g.view.setSelectedImage(0);
  std::vector<std::tuple<int, int, int>> drawn;
  // imageDraw reports each painted cell's index and top-left with the painter in use, so callers
  // can draw over a cell.
  QObject::connect(&g.view, &ThumbGridView::imageDraw,
                   [&](int i, int left, int top, QPainter* p) {
                     ASSERT_NE(p, nullptr);
                     drawn.emplace_back(i, left, top);
                   });
  // grab() paints the viewport at once into a pixmap, so drawn is complete when it returns.
  const QImage shot = g.view.viewport()->grab().toImage();
  // One signal per cell, in index order, at x 4, 108 and 212 on the first row.
  EXPECT_EQ(drawn, (std::vector<std::tuple<int, int, int>>{{0, 4, 4}, {1, 108, 4}, {2, 212, 4}}));

  // The 20 x 10 picture sits at 100% in the middle of the area above the name band.
  const QRect pic = ThumbGridView::pictureRect(g.view.cellRect(0), {20, 10});
  EXPECT_EQ(shot.pixelColor(pic.center()), QColor(Qt::red));
  // The pixel just left of the picture is white, so the small picture was not stretched.
  EXPECT_EQ(shot.pixelColor(pic.left() - 1, pic.center().y()), QColor(Qt::white));
  // The selection frame: black, 2 pixels, just outside the cell.
  EXPECT_EQ(shot.pixelColor(3, 50), QColor(Qt::black));
  EXPECT_EQ(shot.pixelColor(2, 50), QColor(Qt::black));
  EXPECT_EQ(shot.pixelColor(1, 50), QColor(Qt::white));
  // Missing and undecodable files: white cells, and no frame around them.
  for (int i : {1, 2}) {
    const QRect cell = g.view.cellRect(i);
    for (QPoint p : {cell.center(), cell.topLeft(), cell.bottomRight(), cell.topLeft() - QPoint(1, 1)})
      EXPECT_EQ(shot.pixelColor(p), QColor(Qt::white)) << i;
  }
}

TEST_F(WidgetsTest, GridDrawsAnEmptyCellForAThumbnailReplacedByAFifo) {
  test::Sandbox box;
  // A FIFO named like a thumbnail, so opening it for reading would wait for a writer.
  const QString fifo = box.file("Thmb_a.jpg.jpg");
  ASSERT_TRUE(test::makeFifo(fifo));
  // The test passes only if the grid painted without the rescuer having to step in, which the
  // assertion below reports as blocking on the FIFO.
  const test::FifoRescuer rescuer({fifo});
  Grid g(316, 220, 0);
  g.view.appendImage(fifo);
  const QImage shot = g.view.viewport()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(g.view.cellRect(0).center()), QColor(Qt::white));
  EXPECT_FALSE(rescuer.rescued()) << "the grid blocked on a FIFO";
}

TEST_F(WidgetsTest, GridAppendsManyCellsWithoutWidgetsOrRepaintStorms) {
  Grid g(316, 220, 0);
  g.view.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Children are counted before loading, so any widget created per cell would show up.
  const int widgetsBefore = static_cast<int>(g.view.findChildren<QWidget*>().size());
  int paints = 0;
  // Counts paint events reaching the viewport; returning false lets each paint proceed.
  struct PaintCounter : QObject {
    int* count;
    explicit PaintCounter(int* c) : count(c) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Paint) ++*count;
      return false;
    }
  } counter(&paints);
  g.view.viewport()->installEventFilter(&counter);

  // A folder load serves messages after every picture.
  for (int i = 0; i < 100000; ++i) {
    g.view.appendImage(QStringLiteral("/thumbs/Thmb_%1.jpg").arg(i));
    // Pumping every tenth append imitates a folder load that serves messages while pictures
    // arrive.
    if (i % 10 == 0) QCoreApplication::processEvents();
  }
  EXPECT_EQ(g.view.imageCount(), 100000);
  // The widget count is unchanged, so cells are drawn, not built as child widgets.
  EXPECT_EQ(static_cast<int>(g.view.findChildren<QWidget*>().size()), widgetsBefore);
  EXPECT_LT(paints, 100);  // only while the first page filled (and the scroll bar came)
  // The scroll range settles through queued layout, so it is waited for. The maximum is the
  // content height, 4 plus 104 per row, minus the viewport height, with rows rounded up by ceiling
  // division.
  ASSERT_TRUE(waitFor([&] {
    const int rows = (100000 + g.view.columnCount() - 1) / g.view.columnCount();
    return g.view.verticalScrollBar()->maximum() == 4 + rows * 104 - g.view.viewport()->height();
  }));
  EXPECT_EQ(g.view.imageFile(99999), "/thumbs/Thmb_99999.jpg");
}

TEST_F(WidgetsTest, GridCacheStaysWithinItsLimitWhilePaintingManyThumbnails) {
  test::Sandbox box;
  QImage img(100, 75, QImage::Format_RGB32);  // 30,000 bytes decoded
  Grid g(640, 480, 0);
  // A 1 MiB limit holds only a few dozen 30,000-byte pictures, so scrolling through 300 must
  // evict.
  g.view.setCacheLimit(1 << 20);
  for (int i = 0; i < 300; ++i) {
    img.fill(QColor::fromHsv(i % 360, 200, 200));
    const QString file = box.file(QStringLiteral("t%1.jpg").arg(i));
    ASSERT_TRUE(img.save(file, "JPG", 80));
    g.view.appendImage(file);
  }
  // Waits until layout gives a scroll range before scrolling through it.
  ASSERT_TRUE(waitFor([&] { return g.view.verticalScrollBar()->maximum() > 0; }));
  std::int64_t peak = 0;
  QScrollBar* bar = g.view.verticalScrollBar();
  // Half-page steps make each grab paint new rows plus overlap; the last value passes the maximum,
  // which setValue clamps.
  for (int v = 0; v <= bar->maximum() + bar->pageStep(); v += bar->pageStep() / 2) {
    bar->setValue(v);
    g.view.viewport()->grab();
    peak = std::max(peak, g.view.cacheBytes());
    EXPECT_LE(g.view.cacheBytes(), g.view.cacheLimit());
  }
  // 1 << 19 is half the limit, showing the cache really filled before evicting.
  EXPECT_GT(peak, 1 << 19);             // it did fill up
  EXPECT_LT(g.view.cachedCount(), 60);  // 300 thumbnails were painted, few are kept
}

// Checks the cache alone: least recently used eviction by byte cost, removal of entries,
// remembered failed decodes, and refusal of an entry larger than the limit.
TEST(ThumbCache, EvictsTheLeastRecentlyUsedAndForgetsRewrittenFiles) {
  QImage img(10, 10, QImage::Format_RGB32);  // 400 bytes
  const std::int64_t cost = ThumbCache::costOf(img);
  // Room for exactly three images of this size.
  ThumbCache cache(3 * cost);
  cache.insert("a", img);
  cache.insert("b", img);
  cache.insert("c", img);
  ASSERT_NE(cache.find("a"), nullptr);  // a is now the most recent
  cache.insert("d", img);               // b goes
  EXPECT_EQ(cache.find("b"), nullptr);
  EXPECT_NE(cache.find("a"), nullptr);
  EXPECT_NE(cache.find("c"), nullptr);
  // After one eviction the cache is again exactly full.
  EXPECT_EQ(cache.bytes(), 3 * cost);
  cache.remove("a");
  EXPECT_EQ(cache.find("a"), nullptr);
  // remove drops a single entry, leaving c and d.
  EXPECT_EQ(cache.count(), 2);
  cache.insert("failed", QImage());  // a failed decode is remembered
  ASSERT_NE(cache.find("failed"), nullptr);
  // The remembered failure is a null image, so a lookup can tell a failed decode from a file not
  // yet tried.
  EXPECT_TRUE(cache.find("failed")->isNull());
  cache.insert("huge", QImage(100, 100, QImage::Format_RGB32));  // bigger than the whole cache
  EXPECT_EQ(cache.find("huge"), nullptr);
  // Refusing the huge entry keeps the total within the limit.
  EXPECT_LE(cache.bytes(), cache.limit());
}

// ---------------------------------------------------------------------------
// FolderTreeView

struct Tree {
  FolderTreeView view;
  QStringList events;  // "changing", "changed:<folder>"
  // Called inside the selectionChanged handler after the event is recorded, so a test can act
  // while a change is still running.
  std::function<void()> onChanged;
  Tree() {
    view.resize(300, 400);
    QObject::connect(&view, &FolderTreeView::selectionChanging, [this] { events << "changing"; });
    QObject::connect(&view, &FolderTreeView::selectionChanged, [this] {
      events << "changed:" + view.selectedFolder();
      if (onChanged) onChanged();
    });
    // Shown so focus, expansion and editing behave as in a visible window.
    view.show();
  }
};

// The tree picks nothing on focus, raises changing then changed for a real selection, and ignores
// a reselection of the same folder.
TEST_F(WidgetsTest, TreeSelectsAFolderAndRaisesChangingThenChanged) {
  test::Sandbox box;
  const QString folder = box.mkdir("a/b/c");
  Tree t;
  // Gaining the focus picks nothing by itself.
  t.view.activateWindow();
  // Tab focus is the reason that could trigger a default selection; the next checks show none
  // happens.
  t.view.setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(waitFor([&] { return t.view.hasFocus(); }));
  EXPECT_EQ(t.view.selectedFolder(), QString());
  EXPECT_TRUE(t.events.isEmpty());
  t.view.selectFolder(folder);
  EXPECT_EQ(t.view.selectedFolder(), folder);
  EXPECT_EQ(t.events, QStringList({"changing", "changed:" + folder}));
  // Selecting a deep folder expands its ancestors so the row is visible.
  EXPECT_TRUE(t.view.isExpanded(t.view.indexOfPath(box.path() + "a/b")));
  // Without a trailing slash it is the same folder: no change.
  t.view.selectFolder(box.path() + "a/b/c");
  // The two events recorded earlier are still the only ones, so the path without a trailing slash
  // matched the current folder.
  EXPECT_EQ(t.events.size(), 2);
  // The file system's root.
  t.view.selectFolder("/");
  EXPECT_EQ(t.view.selectedFolder(), "/");
  // A folder that does not exist is handed to the model as it is.
  t.view.selectFolder(box.path() + "gone/");
  // The missing path is handed to the model, which does not report it back as the selected folder.
  EXPECT_NE(t.view.selectedFolder(), box.path() + "gone/");
}

// A selection started from inside a changed handler runs to completion before the outer handler
// resumes, and the tree ends on the nested folder.
TEST_F(WidgetsTest, TreeRunsANewSelectionMadeInsideAChangeHandlerCompletely) {
  test::Sandbox box;
  const QString first = box.mkdir("first");
  const QString second = box.mkdir("second");
  Tree t;
  bool nested = false;
  QStringList finished;
  t.onChanged = [&] {
    const QString mine = t.view.selectedFolder();
    if (!nested) {
      nested = true;
      // The user picks another folder while the first one loads.
      QMetaObject::invokeMethod(&t.view, [&] { t.view.selectFolder(second); }, Qt::QueuedConnection);
      QCoreApplication::processEvents();
    }
    finished << mine;
  };
  t.view.selectFolder(first);
  EXPECT_EQ(t.events, QStringList({"changing", "changed:" + first, "changing", "changed:" + second}));
  // The inner handler finishes first, so the outer folder comes last in finished.
  EXPECT_EQ(finished, QStringList({second, first}));  // the nested load ended first
  EXPECT_EQ(t.view.selectedFolder(), second);
  // Exactly one row stays selected, the nested folder's, with no leftover selection of the first.
  const QModelIndexList selected = t.view.selectionModel()->selectedRows();
  ASSERT_EQ(selected.size(), 1);
  EXPECT_EQ(selected[0], t.view.indexOfPath(second));
}

TEST_F(WidgetsTest, TreeShowsFoldersOnlyAndNoHiddenOnes) {
  test::Sandbox box;
  box.mkdir("parent/visible");
  box.mkdir("parent/.hidden");
  box.write("parent/picture.jpg", "x");
  Tree t;
  const QString parent = box.path() + "parent";
  bool loaded = false;
  // Directory loading is asynchronous; the flag becomes true once the parent's listing arrives and
  // stays true after.
  QObject::connect(t.view.fileSystemModel(), &QFileSystemModel::directoryLoaded,
                   [&](const QString& path) { loaded = loaded || path == parent; });
  t.view.selectFolder(parent);
  // Expanding makes the model fetch the parent's children.
  t.view.expand(t.view.indexOfPath(parent));
  ASSERT_TRUE(waitFor([&] { return loaded; }));
  const QModelIndex index = t.view.indexOfPath(parent);
  QStringList names;
  for (int r = 0; r < t.view.model()->rowCount(index); ++r) names << t.view.model()->index(r, 0, index).data().toString();
  // The file and the dot-folder are filtered out, leaving only the visible subfolder.
  EXPECT_EQ(names, QStringList({"visible"}));
}

// createDir takes the parent, a name (empty means New Folder), whether to start editing, and an
// optional error string.
TEST_F(WidgetsTest, TreeCreatesNewFolderSelectsItAndStartsEditingItsLabel) {
  test::Sandbox box;
  const QString parent = box.mkdir("photos");
  Tree t;
  t.view.selectFolder(parent);
  t.events.clear();
  t.view.createDir(parent, QString(), true, nullptr);
  EXPECT_TRUE(QDir(parent + "New Folder").exists());
  EXPECT_EQ(t.view.selectedFolder(), parent + "New Folder/");
  EXPECT_TRUE(t.view.isEditingLabel());
  EXPECT_EQ(t.events.last(), "changed:" + parent + "New Folder/");

  // Again under the same parent: still one folder, selected and edited again.
  t.view.selectFolder(parent);
  // Calling again when New Folder exists selects and edits the existing one instead of making a
  // second folder.
  t.view.createDir(parent, QString(), true, nullptr);
  EXPECT_EQ(QDir(parent).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"New Folder"}));
  EXPECT_EQ(t.view.selectedFolder(), parent + "New Folder/");
  EXPECT_TRUE(t.view.isEditingLabel());

  // Named, with missing parents, without editing.
  t.view.createDir(parent + "x/y", "Named", false, nullptr);
  EXPECT_TRUE(QDir(parent + "x/y/Named").exists());
  EXPECT_EQ(t.view.selectedFolder(), parent + "x/y/Named/");
  EXPECT_FALSE(t.view.isEditingLabel());
}

TEST_F(WidgetsTest, TreeContextMenuReportsTheVerbAndFolderAndCarriesItOutOnlyWhenAllowed) {
  test::Sandbox box;
  const QString parent = box.mkdir("keep");
  const QString folder = box.mkdir("keep/inner");
  Tree t;
  t.view.selectFolder(parent);
  // Waits until the model has an index for the child folder, since the menu is opened on its row.
  ASSERT_TRUE(waitFor([&] { return t.view.indexOfPath(folder).isValid(); }));
  t.view.expand(t.view.indexOfPath(parent));
  QStringList seen;
  bool allow = false;
  // The handler records verb and folder and decides through *execute whether the tree performs the
  // action.
  QObject::connect(&t.view, &FolderTreeView::contextMenuSelect, [&](const QString& v, const QString& f, bool* execute) {
    seen << v + " " + f;
    *execute = allow;
  });
  EXPECT_EQ(FolderTreeView::contextVerbs(), QStringList({"open", "newfolder", "rename", "trash"}));

  QString pick = "newfolder";
  // Opens the context menu at the centre of the inner folder's row and picks the entry named by
  // pick.
  const auto openMenu = [&] {
    test::pickFromContextMenu(&t.view, t.view.visualRect(t.view.indexOfPath(folder)).center(), pick);
  };
  openMenu();  // not allowed: nothing made
  EXPECT_FALSE(QDir(folder + "New Folder").exists());
  allow = true;
  openMenu();
  EXPECT_TRUE(QDir(folder + "New Folder").exists());
  EXPECT_EQ(t.view.selectedFolder(), folder + "New Folder/");
  EXPECT_TRUE(t.view.isEditingLabel());
  // Escape closes the editor and keeps the New Folder name.
  if (auto* editor = t.view.findChild<QLineEdit*>()) {  // Escape: the name stays
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(editor, &escape);
  }
  ASSERT_TRUE(waitFor([&] { return !t.view.isEditingLabel(); }));

  // "open" makes the folder clicked current; "rename" edits its label.
  pick = "open";
  openMenu();
  EXPECT_EQ(t.view.selectedFolder(), folder);
  pick = "rename";
  openMenu();
  EXPECT_TRUE(t.view.isEditingLabel());
  // Every menu choice is reported with the clicked folder, including the refused one.
  EXPECT_EQ(seen, QStringList({"newfolder " + folder, "newfolder " + folder, "open " + folder, "rename " + folder}));
}

// Committing a new label renames the folder on disk and raises selectionChanged with the renamed
// path.
TEST_F(WidgetsTest, RenamingTheShownFolderByItsLabelRaisesTheChangeEvents) {
  test::Sandbox box;
  const QString parent = box.mkdir("p");
  Tree t;
  t.view.selectFolder(parent);
  t.view.createDir(parent, QString(), true, nullptr);
  ASSERT_TRUE(t.view.isEditingLabel());
  QStringList seen;
  QObject::connect(&t.view, &FolderTreeView::selectionChanged, [&] { seen << t.view.selectedFolder(); });
  auto* editor = t.view.findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  editor->setText("Trips");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // Return commits the edit; the rename and its events arrive later, so the test waits for them.
  QCoreApplication::sendEvent(editor, &enter);
  ASSERT_TRUE(waitFor([&] { return !seen.isEmpty(); }));
  EXPECT_TRUE(QDir(parent + "Trips").exists());
  EXPECT_EQ(seen.last(), parent + "Trips/");
}

// A file named New Folder blocks the folder, so createDir returns false, fills the error and opens
// no editor.
TEST_F(WidgetsTest, CreateDirReportsAFolderThatCannotBeMade) {
  test::Sandbox box;
  const QString parent = box.mkdir("p");
  box.write("p/New Folder", "a file in the way");
  Tree t;
  t.view.selectFolder(parent);
  QString error;
  EXPECT_FALSE(t.view.createDir(parent, QString(), true, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(t.view.isEditingLabel());
}

// ---------------------------------------------------------------------------
// The smaller controls

TEST_F(WidgetsTest, ImageViewFitsLargePicturesAndShowsSmallOnesAtFullSize) {
  // fittedRect centres a picture, shows it at full size when it fits, and otherwise scales it to
  // the tighter side. 50 x 40 in 182 x 143 sits at (182 - 50) / 2 = 66 and (143 - 40) / 2 = 51.5,
  // taken as 51.
  struct Case {
    QSize image, view;
    QRect drawn;
  } cases[] = {
      {{50, 40}, {182, 143}, {66, 51, 50, 40}},
      {{182, 143}, {182, 143}, {0, 0, 182, 143}},
      {{400, 200}, {182, 143}, {0, 26, 182, 91}},
      {{100, 400}, {182, 143}, {73, 0, 35, 143}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.image.width() << "x" << c.image.height());
    EXPECT_EQ(ImageView::fittedRect(c.image, c.view), c.drawn);
  }
  ImageView view;
  view.resize(186, 147);
  // Pictures are placed within contentsRect, which excludes any frame, so the expected rectangle
  // is offset by its top-left.
  const QRect inside = view.contentsRect();
  QImage blue(50, 40, QImage::Format_RGB32);
  blue.fill(Qt::blue);
  view.setImage(blue);
  EXPECT_EQ(view.viewSize(), inside.size());
  const QRect drawn = ImageView::fittedRect(blue.size(), inside.size()).translated(inside.topLeft());
  QImage shot = view.grab().toImage();
  EXPECT_EQ(shot.pixelColor(drawn.topLeft()), QColor(Qt::blue));
  EXPECT_EQ(shot.pixelColor(drawn.bottomRight()), QColor(Qt::blue));
  EXPECT_EQ(shot.pixelColor(drawn.left() - 1, drawn.top()), QColor(Qt::white));
  EXPECT_EQ(shot.pixelColor(drawn.right() + 1, drawn.bottom()), QColor(Qt::white));
  // Clearing drops the image, and the widget paints white where it was.
  view.clear();
  EXPECT_TRUE(view.image().isNull());
  shot = view.grab().toImage();
  EXPECT_EQ(shot.pixelColor(drawn.center()), QColor(Qt::white));
}

// Panel indexes run 0 to 3; text set on any other index is dropped and reads back empty.
TEST_F(WidgetsTest, StatusBarHasFourPanelsOfTheirWidths) {
  StatusBarPanels bar;
  bar.resize(600, StatusBarPanels::kHeight);
  bar.show();
  QCoreApplication::processEvents();
  bar.setPanelText(1, "12 Files");
  bar.setPanelText(2, "1.02 MB");
  bar.setPanelText(3, "/pics/a.jpg");
  bar.setPanelText(7, "ignored");
  EXPECT_EQ(bar.panelText(0), QString());
  EXPECT_EQ(bar.panelText(1), "12 Files");
  EXPECT_EQ(bar.panelText(2), "1.02 MB");
  EXPECT_EQ(bar.panelText(3), "/pics/a.jpg");
  EXPECT_EQ(bar.panelText(7), QString());
  // Panels 0 and 2 have fixed widths, and panel 3 takes the remaining width.
  EXPECT_EQ(bar.panel(0)->width(), 30);
  EXPECT_EQ(bar.panel(2)->width(), 100);
  EXPECT_GT(bar.panel(3)->width(), 300);  // the rest
  // Each panel starts right of the previous one's right edge, so panels never overlap.
  for (int i = 1; i < 4; ++i) EXPECT_GT(bar.panel(i)->x(), bar.panel(i - 1)->geometry().right()) << i;
  // A very long path does not widen the bar.
  bar.setPanelText(3, QString(500, QLatin1Char('x')));
  QCoreApplication::processEvents();
  EXPECT_EQ(bar.width(), 600);
}

// The interface keeps the exact maximum and position, while the bar shows a percentage: 50 of 200
// is 25.
TEST_F(WidgetsTest, ProgressBarShowsPercentAndKeepsExactFigures) {
  ProgressBarControl bar;
  IProgressBar& p = bar;
  p.setMaximum(200);
  p.setPosition(50);
  EXPECT_EQ(p.maximum(), 200);
  EXPECT_EQ(p.position(), 50);
  EXPECT_EQ(bar.value(), 25);
  EXPECT_FALSE(bar.isTextVisible());
  // An empty folder: no busy animation.
  p.setMaximum(0);
  p.setPosition(0);
  EXPECT_EQ(bar.QProgressBar::maximum(), 100);
  EXPECT_EQ(bar.value(), 0);
}

TEST_F(WidgetsTest, PromptsUseTheProgramsTitleAndTheirIcons) {
  // Message boxes are recorded with their title, text and icon instead of waiting for a user.
  test::ModalCatcher modals;
  QtPrompts prompts;
  prompts.showMessage("Could not create file, Unknown error.");
  prompts.showError("Access denied");
  ASSERT_EQ(modals.boxes().size(), 2u);
  EXPECT_EQ(modals.boxes()[0].title, "Lumivex");
  EXPECT_EQ(modals.boxes()[0].text, "Could not create file, Unknown error.");
  // A plain message has no icon, while an error uses the Critical icon.
  EXPECT_EQ(modals.boxes()[0].icon, QMessageBox::NoIcon);
  EXPECT_EQ(modals.boxes()[1].title, "Lumivex");
  EXPECT_EQ(modals.boxes()[1].icon, QMessageBox::Critical);
}

TEST_F(WidgetsTest, PumpServesPendingHandlersAndClipboardHoldsPictures) {
  bool ran = false;
  QObject target;
  // Queued, so it runs only once something serves the event queue.
  QMetaObject::invokeMethod(&target, [&] { ran = true; }, Qt::QueuedConnection);
  QtMessagePump pump;
  pump.processEvents();
  EXPECT_TRUE(ran);

  QtClipboard clipboard;
  QImage img(8, 6, QImage::Format_RGB32);
  img.fill(Qt::green);
  // The clipboard round trip keeps size and pixel colour.
  clipboard.setImage(img);
  const QImage back = clipboard.image();
  ASSERT_EQ(back.size(), img.size());
  EXPECT_EQ(back.pixelColor(3, 3), QColor(Qt::green));
}

}  // namespace
}  // namespace lvx::widgets
