// The viewer as a picture browser: Page Down / Page Up, Space / Backspace and
// Home / End through the folder's pictures, passing over files that are no
// pictures; a large picture opened fitted; the zoom keys with the percent in
// the status bar; full screen on black and back; rotate and flip as edits.

#include "viewer/ui/Unit5.h"

#include "platform/image/jpeg.h"
#include "platform/image/limits.h"
#include "platform/image/turn.h"
#include "support/fakes.h"
#include "support/modal_script.h"
#include "support/qstring_printer.h"
#include "support/qt_app.h"
#include "support/sandbox.h"
#include "viewer/picture_prefetch.h"
#include "viewer/picture_sequence.h"
#include "viewer/viewer_zoom.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace lvx::viewer {
namespace {

// Runs `step` once a modal window is up (a large picture's decode serves
// messages, so a step queued before the open would otherwise run during the
// decode); after about ten seconds it runs anyway, so a test never hangs.
void whenModal(std::function<void()> step, int tries = 2000) {
  QTimer::singleShot(tries == 2000 ? 0 : 5, qApp, [step = std::move(step), tries]() mutable {
    if (!QApplication::activeModalWidget() && tries > 0) return whenModal(std::move(step), tries - 1);
    step();
  });
}

// Runs `step` once `form` is up: a large picture's decode serves messages,
// so a step queued before the open would otherwise run during the decode.
void whenShown(QWidget& form, std::function<void()> step) {
  QTimer::singleShot(0, qApp, [&form, step = std::move(step)]() mutable {
    if (!form.isVisible()) return whenShown(form, std::move(step));
    step();
  });
}

// Waits until the viewer takes keys (the window sees keys first only when it
// is the active one); a viewer that never does is closed, so the test ends.
bool active(TForm5& form) {
  if (!form.isActiveWindow()) form.activateWindow();
  if (QTest::qWaitFor([&] { return form.isActiveWindow(); }, 4000)) return true;
  ADD_FAILURE() << "the viewer did not become the active window";
  form.done(QDialog::Rejected);
  return false;
}

void key(TForm5& form, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QTest::keyClick(form.ImageEnView1, static_cast<Qt::Key>(k), modifiers);
}

// The grid's pictures as a list; records what the viewer framed.
struct ListSequence : IPictureSequence {
  QStringList paths;
  QStringList framed;
  int settled = 0;
  int count() const override { return static_cast<int>(paths.size()); }
  QString pathAt(int index) const override { return paths.value(index); }
  int indexOf(const QString& path) const override { return static_cast<int>(paths.indexOf(path)); }
  void frame(const QString& path) override { framed << path; }
  void settle() override { ++settled; }
};

struct ViewerBrowse : ::testing::Test {
  const bool appReady = (test::ensureQApplication(), true);
  test::Sandbox sandbox;
  settings::SettingsStore store;
  test::FakeClipboard clipboard;
  QStringList refreshed;
  TForm5 form{store, clipboard, [this](const QString& p) { refreshed << p; }, nullptr};
  ListSequence* sequence = nullptr;

  QString png(const QString& name, QSize size) {
    return sandbox.write(name, test::encodeWithQt(test::makePicture(size.width(), size.height()), "png"));
  }
  void useSequence(const QStringList& paths) {
    auto owned = std::make_unique<ListSequence>();
    owned->paths = paths;
    sequence = owned.get();
    form.setSequence(std::move(owned));
  }
  QString place() const { return form.JfStatusBar1->panelText(1); }
};

TEST_F(ViewerBrowse, StepsThroughTheFolderPassingOverAFileThatIsNoPictureAndTheFrameFollows) {
  const QString p0 = png("p0.png", {64, 48}), p1 = png("p1.png", {80, 40});
  const QString bad = sandbox.write("bad.png", "no picture in here");
  const QString p3 = png("p3.png", {30, 70});
  useSequence({p0, p1, bad, p3});
  struct Row {
    int key;
    QString shown;
    QString title;
    QString place;
  };
  const Row rows[] = {
      {Qt::Key_PageDown, p1, "p1.png - 2 / 4 - 80 x 40 - DavevArovoz", QString::fromUtf8("2 / 4 \u00B7 100 %")},
      {Qt::Key_Space, p3, "p3.png - 4 / 4 - 30 x 70 - DavevArovoz",
       QString::fromUtf8("bad.png skipped \u00B7 4 / 4 \u00B7 100 %")},
      {Qt::Key_PageDown, p3, "p3.png - 4 / 4 - 30 x 70 - DavevArovoz", QString::fromUtf8("4 / 4 \u00B7 100 %")},
      {Qt::Key_Home, p0, "p0.png - 1 / 4 - 64 x 48 - DavevArovoz", QString::fromUtf8("1 / 4 \u00B7 100 %")},
      {Qt::Key_Backspace, p0, "p0.png - 1 / 4 - 64 x 48 - DavevArovoz", QString::fromUtf8("1 / 4 \u00B7 100 %")},
      {Qt::Key_End, p3, "p3.png - 4 / 4 - 30 x 70 - DavevArovoz", QString::fromUtf8("4 / 4 \u00B7 100 %")},
      {Qt::Key_PageUp, p1, "p1.png - 2 / 4 - 80 x 40 - DavevArovoz",
       QString::fromUtf8("bad.png skipped \u00B7 2 / 4 \u00B7 100 %")},
  };
  QString openedTitle, openedPlace;
  whenModal([&] {
    if (!active(form)) return;
    openedTitle = form.windowTitle();
    openedPlace = place();
    for (const Row& r : rows) {
      SCOPED_TRACE(QTest::toString(QKeySequence(r.key)));
      key(form, r.key);
      EXPECT_EQ(form.Doc.ViewFileName, r.shown);
      EXPECT_EQ(form.ImageEnView1->picture(), form.Doc.picture);
      EXPECT_EQ(form.JfStatusBar1->panelText(3), r.shown);
      EXPECT_EQ(form.windowTitle(), r.title);
      EXPECT_EQ(place(), r.place);
    }
    EXPECT_EQ(form.JfStatusBar1->panelText(2), "80 x 40");
    key(form, Qt::Key_Escape);
  });
  form.open(p0);
  EXPECT_EQ(openedTitle, "p0.png - 1 / 4 - 64 x 48 - DavevArovoz");
  EXPECT_EQ(openedPlace, QString::fromUtf8("1 / 4 \u00B7 100 %"));
  // The grid framed every picture shown, the last one last; closing previews it.
  EXPECT_EQ(sequence->framed, QStringList({p1, p3, p0, p3, p1}));
  EXPECT_EQ(sequence->settled, 1);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(ViewerBrowse, TheNextPictureIsDecodedAheadAndAFileChangedMeanwhileIsReadAgain) {
  const QString a = png("a.png", {64, 48}), b = png("b.png", {50, 50});
  useSequence({a, b});
  whenModal([&] {
    if (!active(form)) return;
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.prefetch().ready(); }, 5000));
    EXPECT_EQ(form.prefetch().wanted(), b);
    // Replaced on disk after it was decoded ahead: the new picture shows.
    QTest::qWait(20);
    png("b.png", {90, 20});
    QFile changed(b);
    ASSERT_TRUE(changed.open(QIODevice::ReadWrite));
    changed.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    changed.close();
    key(form, Qt::Key_PageDown);
    EXPECT_EQ(form.Doc.picture.size(), QSize(90, 20));
    // Back to the first one: decoded ahead in that direction too.
    key(form, Qt::Key_PageUp);
    EXPECT_EQ(form.Doc.ViewFileName, a);
    key(form, Qt::Key_Escape);
  });
  form.open(a);
}

TEST_F(ViewerBrowse, AChangedPictureAsksBeforeTheNextAndCancelStays) {
  const QString a = png("a.png", {64, 48}), b = png("b.png", {50, 50});
  useSequence({a, b});
  test::ModalScript script;
  QStringList asked;
  script.then<QMessageBox>([&](QMessageBox* box) {
    asked << box->text();
    box->button(QMessageBox::Cancel)->click();
  });
  script.then<QMessageBox>([&](QMessageBox* box) {
    asked << box->text();
    box->button(QMessageBox::No)->click();
  });
  whenModal([&] {
    if (!active(form)) return;
    key(form, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);  // Rotate Right: a change
    EXPECT_EQ(form.Doc.picture.size(), QSize(48, 64));
    key(form, Qt::Key_PageDown);  // Cancel: stays on the changed picture
    EXPECT_EQ(form.Doc.ViewFileName, a);
    EXPECT_EQ(form.Doc.picture.size(), QSize(48, 64));
    if (!active(form)) return;  // the box took the keys
    key(form, Qt::Key_PageDown);  // No: on to the next, the file left as it was
    EXPECT_EQ(form.Doc.ViewFileName, b);
    if (!active(form)) return;
    key(form, Qt::Key_Escape);
  });
  form.open(a);
  EXPECT_EQ(asked, QStringList({"Save changes to a.png?", "Save changes to a.png?"}));
  EXPECT_EQ(QImage(a).size(), QSize(64, 48));
  EXPECT_TRUE(refreshed.isEmpty());
}

TEST_F(ViewerBrowse, WithoutASequenceTheStepKeysDoNothingAndTheTitleHasNoPlace) {
  const QString a = png("a.png", {64, 48});
  whenModal([&] {
    if (!active(form)) return;
    for (int k : {Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End, Qt::Key_Space}) key(form, k);
    EXPECT_EQ(form.Doc.ViewFileName, a);
    EXPECT_EQ(form.windowTitle(), "a.png - 64 x 48 - DavevArovoz");
    EXPECT_EQ(place(), "100 %");
    key(form, Qt::Key_Escape);
  });
  form.open(a);
}

TEST_F(ViewerBrowse, ZoomKeysStepAroundTheCentreAndThePercentShows) {
  const QString big = png("big.png", {3000, 2000});
  whenModal([&] {
    if (!active(form)) return;
    // Larger than the screen: opened fitted.
    const double fitted = form.ImageEnView1->zoom();
    EXPECT_LT(fitted, 100.0);
    EXPECT_TRUE(form.ImageEnView1->fitting());
    struct Row {
      int key;
      double zoom;
    };
    const Row rows[] = {{Qt::Key_1, 100.0}, {Qt::Key_Plus, 150.0}, {Qt::Key_Equal, 200.0},
                        {Qt::Key_Minus, 150.0}, {Qt::Key_Minus, 100.0}, {Qt::Key_Minus, 66.67}};
    for (const Row& r : rows) {
      SCOPED_TRACE(r.zoom);
      key(form, r.key);
      EXPECT_DOUBLE_EQ(form.ImageEnView1->zoom(), r.zoom);
      EXPECT_FALSE(form.ImageEnView1->fitting());
      EXPECT_TRUE(place().endsWith(zoomText(r.zoom))) << place().toStdString();
    }
    // Around the centre: the picture point in the middle of the view stays there.
    key(form, Qt::Key_1);
    const QPointF middle = QPointF(form.ImageEnView1->viewport()->rect().center());
    const QPointF before = form.ImageEnView1->toPicture(middle);
    key(form, Qt::Key_Plus);
    const QPointF after = form.ImageEnView1->toPicture(middle);
    EXPECT_NEAR(after.x(), before.x(), 2.0);
    EXPECT_NEAR(after.y(), before.y(), 2.0);
    // F and / fit again; Ctrl+Shift+R is a rotation, not a zoom.
    for (int k : {Qt::Key_F, Qt::Key_Slash}) {
      key(form, Qt::Key_1);
      key(form, k);
      EXPECT_DOUBLE_EQ(form.ImageEnView1->zoom(), fitted);
      EXPECT_TRUE(form.ImageEnView1->fitting());
      EXPECT_TRUE(place().endsWith(zoomText(fitted)));
    }
    key(form, Qt::Key_Escape);
  });
  form.open(big);
}

TEST_F(ViewerBrowse, F11AndADoubleClickToggleFullScreenOnBlackAndEscapeLeavesItFirst) {
  const QString a = png("a.png", {400, 300});
  bool stillOpenAfterFirstEscape = false;
  whenModal([&] {
    if (!active(form)) return;
    const QSize windowed = form.size();
    for (const bool byKey : {true, false}) {
      SCOPED_TRACE(byKey ? "F11" : "double-click");
      if (byKey)
        key(form, Qt::Key_F11);
      else
        QTest::mouseDClick(form.ImageEnView1->viewport(), Qt::LeftButton, {},
                           form.ImageEnView1->viewport()->rect().center());
      ASSERT_TRUE(form.fullScreen());
      EXPECT_TRUE(form.windowState() & Qt::WindowFullScreen);
      EXPECT_FALSE(form.JfPanelMenu1->isVisible());
      EXPECT_FALSE(form.JfStatusBar1->isVisible());
      EXPECT_TRUE(QTest::qWaitFor([&] { return form.ImageEnView1->geometry() == form.rect(); }, 2000));
      // A double-click did not zoom.
      EXPECT_DOUBLE_EQ(form.ImageEnView1->zoom(), 100.0);
      // Black around the picture.
      const QImage shot = form.ImageEnView1->viewport()->grab().toImage();
      EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::black));
      if (byKey)
        key(form, Qt::Key_F11);
      else
        key(form, Qt::Key_Escape);
      EXPECT_FALSE(form.fullScreen());
      EXPECT_TRUE(form.isVisible());
      EXPECT_TRUE(form.JfPanelMenu1->isVisible());
      EXPECT_TRUE(form.JfStatusBar1->isVisible());
      EXPECT_TRUE(QTest::qWaitFor([&] { return form.size() == windowed; }, 2000));
      EXPECT_NE(form.ImageEnView1->viewport()->grab().toImage().pixelColor(1, 1), QColor(Qt::black));
    }
    key(form, Qt::Key_F11);
    key(form, Qt::Key_Escape);  // leaves full screen only
    stillOpenAfterFirstEscape = form.isVisible() && !form.fullScreen();
    key(form, Qt::Key_Escape);  // closes
  });
  form.open(a);
  EXPECT_TRUE(stillOpenAfterFirstEscape);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(ViewerBrowse, RotateAndFlipAreEditsWithUndo) {
  QImage corner(4, 2, QImage::Format_RGB32);
  corner.fill(Qt::white);
  corner.setPixel(0, 0, qRgb(255, 0, 0));  // red at the top-left
  const QString path = sandbox.write("c.png", test::encodeWithQt(corner, "png"));
  whenModal([&] {
    if (!active(form)) return;
    struct Row {
      QAction* action;
      QKeySequence shortcut;
      QSize size;
      QPoint red;
    };
    const Row rows[] = {{form.JfMenuItem48, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L), {2, 4}, {0, 3}},
                        {form.JfMenuItem49, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), {2, 4}, {1, 0}},
                        {form.JfMenuItem50, QKeySequence(), {4, 2}, {3, 0}}};
    for (const Row& r : rows) {
      SCOPED_TRACE(r.action->text().toStdString());
      EXPECT_EQ(r.action->shortcut(), r.shortcut);
      r.action->trigger();
      EXPECT_EQ(form.Doc.picture.size(), r.size);
      EXPECT_EQ(form.Doc.picture.pixel(r.red), qRgb(255, 0, 0));
      EXPECT_EQ(form.JfStatusBar1->panelText(2), QStringLiteral("%1 x %2").arg(r.size.width()).arg(r.size.height()));
      form.JfMenuItem18->trigger();  // Undo
      EXPECT_EQ(form.Doc.picture.convertToFormat(QImage::Format_RGB32), corner);
    }
    form.Doc.modified = false;
    key(form, Qt::Key_Escape);
  });
  form.open(path);
}

TEST_F(ViewerBrowse, ViewMenuNamesTheKeys) {
  QStringList items;
  for (QAction* a : form.JfMenuItem51->actions())
    if (!a->isSeparator()) items << a->text();
  EXPECT_EQ(items, QStringList({"Zoom &In\t+", "Zoom &Out\t-", "&Actual Size\t1", "&Fit\tF", "F&ull Screen\tF11",
                                "&Next Picture\tPage Down", "&Previous Picture\tPage Up", "F&irst Picture\tHome",
                                "&Last Picture\tEnd"}));
}

// A 4000 x 3000 photo on a 1280 x 800 screen: this test runs itself again in a
// process whose window system has such a screen.
TEST(ViewerOnAScreen1280x800, ALargePhotoOpensFittedIntoTheWindowTheSizingRulesGive) {
  if (qEnvironmentVariableIsEmpty("LVX_SCREEN_1280_RUN")) {
    test::ensureQApplication();
    const test::ChildRun run = test::runOnScreen(QSize(1280, 800), 1, "LVX_SCREEN_1280_RUN", QStringLiteral("ViewerOnAScreen1280x800.*"));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test")) << run.output.toStdString();
    return;
  }
  test::ensureQApplication();
  ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1280, 800));
  test::Sandbox sandbox;
  settings::SettingsStore store;
  test::FakeClipboard clipboard;
  TForm5 form{store, clipboard, [](const QString&) {}, nullptr};
  const QString photo =
      sandbox.write("photo.jpg", *image::jpeg::encode(test::makePicture(4000, 3000), 85));
  QSize window, viewport, shown;
  double zoom = 0;
  QString panel;
  bool scrollBars = true;
  QRect area, inside, pictureOnScreen;
  whenShown(form, [&] {
    area = form.ImageEnView1->geometry();
    inside = form.rect();
    // Where the picture lands in the window.
    const QPointF topLeft = form.ImageEnView1->viewport()->mapTo(&form, form.ImageEnView1->toViewport({0, 0}).toPoint());
    const QPointF bottomRight =
        form.ImageEnView1->viewport()->mapTo(&form, form.ImageEnView1->toViewport({4000, 3000}).toPoint());
    pictureOnScreen = QRectF(topLeft, bottomRight).toRect();
    if (!active(form)) return;
    scrollBars = form.ImageEnView1->horizontalScrollBar()->isVisible() ||
                 form.ImageEnView1->verticalScrollBar()->isVisible();
    window = form.size();
    viewport = form.ImageEnView1->viewport()->size();
    zoom = form.ImageEnView1->zoom();
    shown = (QSizeF(4000, 3000) * zoom / 100.0).toSize();
    panel = form.JfStatusBar1->panelText(1);
    form.close();
  });
  form.open(photo);
  // The window the rules give for a picture larger than the screen.
  EXPECT_LE(window.width(), 1280);
  EXPECT_LE(window.height(), 800);
  // The whole photo inside the image area, touching it on one side, with no scroll bar.
  EXPECT_LE(shown.width(), viewport.width());
  EXPECT_LE(shown.height(), viewport.height());
  EXPECT_TRUE(shown.width() >= viewport.width() - 2 || shown.height() >= viewport.height() - 2);
  EXPECT_FALSE(scrollBars);
  // All of it inside the window, not in a part of the image area the window cuts off.
  EXPECT_TRUE(inside.contains(area)) << area.width() << " x " << area.height();
  EXPECT_TRUE(inside.adjusted(-1, -1, 1, 1).contains(pictureOnScreen))
      << pictureOnScreen.x() << "," << pictureOnScreen.y() << " " << pictureOnScreen.width() << " x "
      << pictureOnScreen.height();
  EXPECT_TRUE(panel.endsWith(zoomText(zoom))) << panel.toStdString();
  EXPECT_LT(zoom, 25.0);
}

// Decoded ahead only while the two pictures together stay under the ceiling
// one decode keeps to: stepping from a huge picture to another decodes the
// next one at the step, not beside the one shown.
TEST(PicturePrefetch, APictureThatWouldNotFitBesideTheOneShownIsNotDecodedAhead) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("next.png"));
  QImage picture(200, 100, QImage::Format_RGB32);
  picture.fill(Qt::darkCyan);
  ASSERT_TRUE(picture.save(path));
  ThreadedPicturePrefetch prefetch;
  prefetch.start(path, image::kDecodeCeilingBytes - image::decodeBudget(200, 100) + 1);
  EXPECT_FALSE(prefetch.take(path).has_value());
  prefetch.start(path, image::kDecodeCeilingBytes - image::decodeBudget(200, 100));
  const std::optional<DecodedPicture> decoded = prefetch.take(path);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->picture.size(), QSize(200, 100));
}

}  // namespace
}  // namespace lvx::viewer
