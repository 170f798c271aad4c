// Scan Directory with thumbnails built ahead on worker threads writes the
// records and files a scan on one thread writes, and Escape stops it between
// pictures as before.

#include "browser/directory_scan.h"
#include "catalog/thumbnail_pipeline.h"
#include "support/browser_harness.h"
#include "support/progress_fakes.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <map>

namespace lvx {
namespace {

using test::BrowserHarness;

struct ParallelScan : BrowserHarness {
  ParallelScan()
      : scan(state.scan, lists, tree, status, progress, pump, cursor, prompts,
             [this](const QString& path) {
               builder.BuildNewThumbNail(path);
               if (afterBuild) afterBuild();
             },
             [this] { return scanAhead(table, work, settings, isThumbnailFileName); }) {}
  test::FakeScreenCursor cursor;
  std::function<void()> afterBuild;
  DirectoryScan scan;
};

// Records (without their ids) and thumbnail bytes, by path.
std::map<QString, QString> catalogued(BrowserHarness& h) {
  std::map<QString, QString> out;
  h.table.open();
  for (bool ok = h.table.first(); ok && !h.table.eof(); ok = h.table.next()) {
    const catalog::Record& r = h.table.current();
    QFile f(r.Filestore);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << r.Filestore.toStdString();
    out[r.Filename] = QStringList({r.Filestore, r.Spare, QString::number(r.Filesize.value_or(-1)),
                                   QString::number(r.Date.value_or(-1)), QString::number(r.Time.value_or(-1)),
                                   QString::number(r.Width.value_or(-1)), QString::fromLatin1(f.readAll().toHex())})
                          .join(QLatin1Char('|'));
  }
  return out;
}

TEST(ScanAhead, AParallelScanWritesWhatAOneThreadScanWrites) {
  ParallelScan f;
  f.sandbox.mkdir("pics/a");
  f.sandbox.mkdir("pics/b");
  f.addPicture("a/1_mid.jpg", 300, 200);
  f.addPicture("a/2_large.jpg", 1600, 1200);  // after a small JPEG: read at full size
  f.addPicture("a/3.png", 400, 50);            // not above the height: kept as it is
  f.addPicture("a/4.gif", 640, 480);
  f.addPicture("b/5_tiny.jpg", 80, 60);
  f.addPicture("b/6.jpg", 900, 700);
  f.addPicture("b/7.bmp", 300, 300);
  f.addPicture("b/8.jpg", 2000, 1000);
  f.addPicture("b/Thmb_9.jpg", 640, 480);  // one of ours: passed over
  f.addPicture("b/9.tif", 500, 400);
  f.tree.selected = f.pictures;

  setCoresForTests(1);
  f.scan.run();
  const auto alone = catalogued(f);
  ASSERT_EQ(alone.size(), 9u);

  f.forgetCatalogAndThumbnails();
  setCoresForTests(3);
  const ThumbnailPipeline::Taken before = ThumbnailPipeline::takenInProcess();
  f.scan.run();
  EXPECT_EQ(catalogued(f), alone);
  EXPECT_GE(ThumbnailPipeline::takenInProcess().encodes - before.encodes, 5);

  // Escape between pictures: what was built is complete, nothing else written.
  f.forgetCatalogAndThumbnails();
  int builds = 0;
  f.afterBuild = [&] {
    if (++builds == 4) f.pump.next([&] { f.scan.keyPress(QChar(27)); });
  };
  f.scan.run();
  setCoresForTests(0);
  const auto stopped = catalogued(f);
  EXPECT_EQ(stopped.size(), 4u);
  for (const auto& [path, fields] : stopped) EXPECT_EQ(fields, alone.at(path)) << path.toStdString();
  int files = 0;
  std::function<void(const QDir&)> walk = [&](const QDir& d) {
    for (const QFileInfo& fi : d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
      fi.isDir() ? walk(QDir(fi.filePath())) : void(++files);
  };
  walk(QDir(f.programFolder + "ThumbNails"));
  EXPECT_EQ(files, static_cast<int>(stopped.size()));
}

}  // namespace
}  // namespace lvx
