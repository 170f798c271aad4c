// Thumbnails ▸ Scan Directory: the search, the build in path order, the
// thumbnail store skipped, and Escape in either phase.

#include "browser/directory_scan.h"
#include "support/browser_harness.h"
#include "support/progress_fakes.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace lvx {
namespace {

using test::BrowserHarness;
using test::FakeScreenCursor;

// The scan wired to the harness; `built` lists every picture handed to the
// build, which is the harness's real BuildNewThumbNail unless `fakeBuild`.
struct ScanFixture : BrowserHarness {
  explicit ScanFixture(bool fakeBuild = false)
      : scan(state.scan, lists, tree, status, progress, pump, cursor, prompts, [this, fakeBuild](const QString& path) {
          built << path;
          if (onBuild) onBuild(path);
          if (!fakeBuild) builder.BuildNewThumbNail(path);
        }) {}

  // Panel 3's writes during the scan, in order.
  QStringList panel3() const {
    QStringList out;
    for (const QString& w : status.writes)
      if (w.startsWith("3:")) out << w.mid(2);
    return out;
  }

  FakeScreenCursor cursor;
  QStringList built;
  std::function<void(const QString&)> onBuild;
  DirectoryScan scan;
};

TEST(DirectoryScan, BuildsOnlyTheNewPicturesInPathOrderAndCountsEveryOne) {
  ScanFixture f;
  for (const char* sub : {"a", "B", "b", "C"}) f.sandbox.mkdir(QString("pics/") + sub);
  const QString a = f.addPicture("a/new1.png", 120, 90);
  const QString b = f.addPicture("B/known1.png", 120, 90);
  const QString c = f.addPicture("b/new2.jpg", 160, 120);
  const QString d = f.addPicture("c.gif", 40, 30);
  const QString e = f.addPicture("C/known2.bmp", 50, 40);
  f.sandbox.write("pics/notes.txt", "not a picture");
  QDir().mkpath(f.pictures + "Album.jpg");  // a folder named like a picture
  f.builder.BuildNewThumbNail(b);
  f.builder.BuildNewThumbNail(e);
  const QString knownThumb = f.record(b)->Filestore;
  const QDateTime knownTime = QFileInfo(knownThumb).lastModified();
  ASSERT_EQ(f.recordCount(), 2);
  f.tree.selected = f.pictures;

  f.scan.run();

  // Full paths, ignoring letter case: a/, B/, b/, c.gif, C/.
  const QStringList order{a, b, c, d, e};
  EXPECT_EQ(*f.lists.ScanFiles, order);
  QStringList expected{"Scanning For Files ESC to Stop"};
  for (int i = 0; i < 5; ++i) expected << "Processing " + QString::number(i) + " of 5 " + order[i];
  expected << "";
  EXPECT_EQ(f.panel3(), expected);
  EXPECT_EQ(f.built, order);
  EXPECT_EQ(f.recordCount(), 5);  // exactly three built
  for (const QString& p : order) {
    ASSERT_TRUE(f.record(p)) << p.toStdString();
    EXPECT_TRUE(QFileInfo::exists(f.record(p)->Filestore)) << p.toStdString();
  }
  EXPECT_EQ(QFileInfo(knownThumb).lastModified(), knownTime);
  EXPECT_EQ(f.state.scan.ScanRunning, 0);
  EXPECT_EQ(f.progress.position(), 0);
  EXPECT_EQ(f.cursor.hourglasses, 1);
  EXPECT_EQ(f.cursor.depth, 0);
}

TEST(DirectoryScan, TheThumbnailStoreBuildsNothing) {
  ScanFixture f;
  f.sandbox.mkdir("pics/sub");
  for (const char* name : {"x.png", "sub/y.jpg", "sub/z.gif"}) f.builder.BuildNewThumbNail(f.addPicture(name, 120, 90));
  ASSERT_EQ(f.recordCount(), 3);
  const QString store = f.programFolder + "ThumbNails/";
  f.tree.selected = store;
  int calls = 0;
  f.onBuild = [&](const QString&) { ++calls; };

  f.scan.run();

  EXPECT_EQ(f.lists.ScanFiles->size(), 3);  // every one a "Thmb_" file
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(f.recordCount(), 3);
  EXPECT_EQ(f.panel3().size(), 1 + 3 + 1);  // the texts are shown all the same
  EXPECT_TRUE(isThumbnailFileName("/p/THMB_a.jpg.jpg"));
  EXPECT_FALSE(isThumbnailFileName("/p/thmb.jpg"));
  EXPECT_FALSE(isThumbnailFileName("/p/thmb_/a.jpg"));
}

TEST(DirectoryScan, NamesThatAreNotUtf8AreLeftOutNamedOnceAndNeverShareARecord) {
  ScanFixture f;
  const QString good = f.addPicture("good.png", 40, 30);
  const QByteArray png = test::encodeWithQt(test::makePicture(30, 20), "png");
  for (const char* raw : {"bad\xff\xfe.png", "bad\xfe\xff.png"}) {
    const QByteArray path = QFile::encodeName(f.pictures) + raw;
    FILE* file = std::fopen(path.constData(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(png.constData(), 1, static_cast<size_t>(png.size()), file);
    std::fclose(file);
  }
  f.tree.selected = f.pictures;
  f.scan.run();
  EXPECT_EQ(f.built, QStringList({good}));
  EXPECT_EQ(f.recordCount(), 1);
  ASSERT_EQ(f.prompts.messages.size(), 1);
  EXPECT_TRUE(f.prompts.messages[0].contains("not valid UTF-8")) << f.prompts.messages[0].toStdString();
  EXPECT_EQ(f.prompts.messages[0].count(QStringLiteral("bad")), 2);
}

// A tree of dummy pictures for the scan's control flow (the build is faked).
struct SmallTree : ScanFixture {
  SmallTree() : ScanFixture(/*fakeBuild=*/true) {
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg", "sub/6.png", "sub/7.png"})
      sandbox.write(QString("pics/") + name, "x");
    tree.selected = pictures;
  }
};

TEST(DirectoryScan, EscapeDuringTheSearchBuildsNothing) {
  SmallTree f;
  f.pump.at(3, [&] { f.scan.keyPress(QChar(27)); });  // while the search walks the tree
  f.scan.run();
  EXPECT_TRUE(f.built.isEmpty());
  EXPECT_LT(f.lists.ScanFiles->size(), 7);
  EXPECT_LT(f.pump.calls(), 6);  // the search ended at once
  EXPECT_TRUE(f.panel3().contains("Stopping ..."));
  EXPECT_EQ(f.panel3().last(), "");
  EXPECT_EQ(f.state.scan.ScanRunning, 0);
  EXPECT_EQ(f.cursor.depth, 0);
}

TEST(DirectoryScan, EscapeDuringTheBuildKeepsWhatWasBuilt) {
  SmallTree f;
  // Escape comes in while the third picture's text is up.
  f.onBuild = [&](const QString&) {
    if (f.built.size() == 2) f.pump.next([&] { f.scan.keyPress(QChar(27)); });
  };
  f.scan.run();
  EXPECT_EQ(f.built, f.lists.ScanFiles->mid(0, 2));
  EXPECT_EQ(f.lists.ScanFiles->size(), 7);
  const QStringList p3 = f.panel3();
  EXPECT_EQ(p3.mid(p3.size() - 3), QStringList({"Processing 2 of 7 " + f.lists.ScanFiles->at(2), "Stopping ...", ""}));
  EXPECT_EQ(f.state.scan.ScanRunning, 0);
  EXPECT_EQ(f.progress.position(), 0);
}

TEST(DirectoryScan, EscapeWithoutAScanAndOtherKeysDuringOneDoNothing) {
  SmallTree f;
  f.scan.keyPress(QChar(27));
  EXPECT_TRUE(f.status.writes.isEmpty());
  EXPECT_EQ(f.pump.calls(), 0);
  f.onBuild = [&](const QString&) { f.pump.next([&] { f.scan.keyPress(QChar('a')); }); };
  f.scan.run();
  EXPECT_EQ(f.built.size(), 7);
}

TEST(DirectoryScan, TheWindowClosingDuringTheSearchStopsItWithoutTouchingTheLists) {
  SmallTree f;
  // What the close request and the close event do, run inside the search.
  f.pump.at(3, [&] {
    f.state.scan.ScanRunning = 0;
    f.lists.release();
  });
  f.scan.run();
  EXPECT_TRUE(f.built.isEmpty());
  EXPECT_LT(f.pump.calls(), 6);
  EXPECT_EQ(f.panel3().last(), "");
  EXPECT_EQ(f.cursor.depth, 0);
}

TEST(DirectoryScan, WithNoFolderSelectedTheWorkingFolderIsSearchedWithFullPaths) {
  SmallTree f;
  f.tree.selected.clear();
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(f.pictures + "sub"));
  f.scan.run();
  QDir::setCurrent(before);
  EXPECT_EQ(f.built, QStringList({f.pictures + "sub/6.png", f.pictures + "sub/7.png"}));
}

TEST(DirectoryScan, ProcessingTextCountsFromZero) {
  EXPECT_EQ(processingText(0, 5, "/a/%1.jpg"), "Processing 0 of 5 /a/%1.jpg");
}

// The browser's own scan: a large picture's decode serves the window's
// messages, so Escape pressed meanwhile stops it there and the picture is
// never catalogued.
TEST(DirectoryScan, EscapeDuringALargePicturesDecodeStopsItAndCataloguesNothing) {
  BrowserHarness h;
  QImage big(2000, 2000, QImage::Format_RGB32);  // 4 megapixels: its decode serves messages
  big.fill(QColor(40, 90, 160));
  const QString path = h.addPicture("big.png", big);
  h.tree.selected = h.pictures;
  bool escapedInsideTheDecode = false;
  std::function<void()> escapeInsideTheDecode = [&] {
    if (h.work.interrupt() == nullptr) return h.pump.next(escapeInsideTheDecode);
    escapedInsideTheDecode = true;
    h.browser.Scan.keyPress(QChar(27));
  };
  h.pump.next(escapeInsideTheDecode);
  h.browser.Scan.run();
  EXPECT_TRUE(escapedInsideTheDecode);
  EXPECT_EQ(*h.lists.ScanFiles, QStringList({path}));
  EXPECT_FALSE(h.record(path));
  EXPECT_EQ(h.recordCount(), 0);
  EXPECT_EQ(h.state.scan.ScanRunning, 0);
  EXPECT_EQ(h.work.interrupt(), nullptr);  // the scan's interrupt is gone with its build
}

}  // namespace
}  // namespace lvx
