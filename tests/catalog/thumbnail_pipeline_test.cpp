// Folder loads with thumbnails built ahead on worker threads: records and
// thumbnail files are byte for byte those of a load on one thread (the JPEG
// scale a small picture leaves for the next one included), a stop leaves only
// complete records, and a selection made inside a load behaves as before.

#include "catalog/thumbnail_pipeline.h"
#include "platform/settings/settings_keys.h"
#include "support/browser_harness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <map>

namespace lvx {
namespace {

using test::BrowserHarness;

// What a load left behind: every record (paths made relative, so that two
// runs compare) and the bytes of every file below ThumbNails/.
struct Result {
  std::map<QString, QString> records;     // Filename -> the other fields
  std::map<QString, QByteArray> thumbnails;  // path below the program folder -> bytes
  bool operator==(const Result&) const = default;
};

QString text(const std::optional<std::int64_t>& v) { return v ? QString::number(*v) : QStringLiteral("-"); }
QString text(const std::optional<int>& v) { return v ? QString::number(*v) : QStringLiteral("-"); }

Result resultOf(BrowserHarness& h) {
  Result r;
  h.table.open();
  for (bool ok = h.table.first(); ok && !h.table.eof(); ok = h.table.next()) {
    const catalog::Record& rec = h.table.current();
    r.records[rec.Filename] = QStringList({QString(rec.Filestore).remove(h.programFolder), rec.Keywords, rec.Spare,
                                           text(rec.Filesize), text(rec.Width), text(rec.Height), text(rec.Time),
                                           text(rec.Date), rec.Userdescrip, rec.Userdefine})
                                  .join(QLatin1Char('|'));
  }
  std::function<void(const QDir&)> walk = [&](const QDir& d) {
    for (const QFileInfo& fi : d.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
      if (fi.isDir()) {
        walk(QDir(fi.filePath()));
        continue;
      }
      QFile f(fi.filePath());
      EXPECT_TRUE(f.open(QIODevice::ReadOnly));
      r.thumbnails[QString(fi.filePath()).remove(h.programFolder)] = f.readAll();
    }
  };
  walk(QDir(h.programFolder + "ThumbNails"));
  return r;
}

// The cores a load may use, for one test.
struct Cores {
  explicit Cores(int n) { setCoresForTests(n); }
  ~Cores() { setCoresForTests(0); }
  void set(int n) { setCoresForTests(n); }
};

// A folder that walks every path of the builder: JPEG files on either side of
// the quarter-scale rule, in orders that leave the scale at full size for a
// large picture, other formats, a strip the size limit reduces again, and a
// file of unknown format.
void addMixedFolder(BrowserHarness& h) {
  h.addPicture("a_mid.jpg", 300, 200);      // queried at a quarter: 75, decoded at full size
  h.addPicture("b_large.jpg", 1600, 1200);  // queried at full size after it
  h.addPicture("c_tiny.jpg", 60, 40, QColor(20, 160, 90));
  h.addPicture("d_large.jpg", 800, 600, QColor(40, 40, 220));
  h.addPicture("e_mid.jpg", 240, 180);
  h.addPicture("f.png", 640, 480, QColor(90, 90, 30));
  h.addPicture("g.gif", 80, 60);
  h.addPicture("g_icon.ico", 32, 32);
  h.addPicture("h_strip.png", 60, 1500);
  h.addPicture("i.jpg", 1200, 900, QColor(10, 200, 200));
  h.sandbox.write("pics/j_bad.jpg", "not a picture at all");
  h.addPicture("k.bmp", 200, 150);
  h.addPicture("l_wide.jpg", 3000, 100);
  h.addPicture("m.jpg", 402, 300);  // a quarter is just above the thumbnail width
  h.addPicture("n.jpg", 396, 300);  // and just below it
  h.addPicture("o.tif", 500, 300, QColor(250, 250, 0));
}

TEST(ThumbnailPipeline, AParallelLoadWritesTheRecordsAndFilesOfAOneThreadLoad) {
  BrowserHarness h;
  addMixedFolder(h);
  Cores cores(1);
  h.select(h.pictures);
  const Result alone = resultOf(h);
  ASSERT_EQ(alone.records.size(), 16u);
  // A small JPEG leaves the scale at full size: the large one after it is
  // recorded at its full size; one after a large picture at a quarter.
  EXPECT_TRUE(alone.records.at(h.pictures + "b_large.jpg").contains("|1600|1200|"));
  EXPECT_TRUE(alone.records.at(h.pictures + "d_large.jpg").contains("|800|600|"));
  EXPECT_TRUE(alone.records.at(h.pictures + "i.jpg").contains("|1200|900|"));
  EXPECT_TRUE(alone.records.at(h.pictures + "l_wide.jpg").contains("|750|25|"));
  const auto gridAlone = h.grid.cells;

  for (const int n : {2, 3, 4}) {
    SCOPED_TRACE(n);
    h.forgetCatalogAndThumbnails();
    cores.set(n);
    const ThumbnailPipeline::Taken before = ThumbnailPipeline::takenInProcess();
    h.select(h.pictures);
    EXPECT_EQ(resultOf(h), alone);
    EXPECT_EQ(h.grid.cells, gridAlone);
    EXPECT_EQ(h.prompts.messages.size(), 1);  // the unknown format, once
    // The workers did the work: most pictures came decoded and encoded.
    const ThumbnailPipeline::Taken after = ThumbnailPipeline::takenInProcess();
    EXPECT_GE(after.encodes - before.encodes, 8);
    EXPECT_GE(after.decodes - before.decodes, 8);
  }
}

TEST(ThumbnailPipeline, AStopInAParallelLoadLeavesOnlyCompleteRecordsAndTheirFiles) {
  BrowserHarness h;
  for (int i = 0; i < 16; ++i) h.addPicture(QString("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), 640, 480);
  Cores cores(1);
  h.select(h.pictures);
  const Result whole = resultOf(h);

  for (const int stopAt : {3, 5, 9}) {
    SCOPED_TRACE(stopAt);
    h.forgetCatalogAndThumbnails();
    cores.set(3);
    h.pump.at(stopAt, [&] { h.state.load.StopLoading = 1; });
    h.select(h.pictures);
    const Result stopped = resultOf(h);
    // Call 3 serves messages before the first picture.
    EXPECT_EQ(static_cast<int>(stopped.records.size()), stopAt - 3);
    EXPECT_EQ(h.grid.imageCount(), stopAt - 3);
    // Every record is the one a whole load writes, and so is every file;
    // nothing made ahead for later pictures reached the disk.
    EXPECT_EQ(stopped.thumbnails.size(), stopped.records.size());
    for (const auto& [name, fields] : stopped.records) EXPECT_EQ(fields, whole.records.at(name)) << name.toStdString();
    for (const auto& [name, bytes] : stopped.thumbnails) EXPECT_EQ(bytes, whole.thumbnails.at(name)) << name.toStdString();
  }
}

// A second selection made while a parallel load serves messages runs its own
// load inside it, as on one thread: same grid, same records, same files.
TEST(ThumbnailPipeline, ANestedSelectionDuringAParallelLoadEndsAsOnOneThread) {
  BrowserHarness h;
  for (int i = 0; i < 10; ++i) h.addPicture(QString("p%1.jpg").arg(i), 800, 600);
  const QString second = h.sandbox.mkdir("second");
  {
    image::WorkImage w;
    const QList<QSize> sizes = {{300, 200}, {1600, 1200}, {120, 90}, {900, 700}, {2000, 1500}};
    for (int i = 0; i < sizes.size(); ++i) {
      w.setImage(test::makePicture(sizes[i].width(), sizes[i].height(), QColor(30 * i, 100, 200)));
      ASSERT_TRUE(w.saveToFile(second + QString("s%1.jpg").arg(i)).ok);
    }
  }
  Cores cores(1);
  for (const int selectAt : {4, 6}) {
    SCOPED_TRACE(selectAt);
    h.forgetCatalogAndThumbnails();
    cores.set(1);
    h.pump.at(selectAt, [&] { h.select(second); });
    h.select(h.pictures);
    const Result alone = resultOf(h);
    const auto gridAlone = h.grid.cells;
    ASSERT_EQ(h.folderFiles().size(), 5);

    h.forgetCatalogAndThumbnails();
    cores.set(3);
    h.pump.at(selectAt, [&] { h.select(second); });
    h.select(h.pictures);
    EXPECT_EQ(resultOf(h), alone);
    EXPECT_EQ(h.grid.cells, gridAlone);
    EXPECT_EQ(h.settings.readString("LastDir", "BLANK"), second);
    EXPECT_EQ(h.status.panelText(1), "5 Files");
    EXPECT_EQ(h.state.load.StopLoading, 1);
  }
}

TEST(ThumbnailPipeline, ThreadsFollowTheCoresUpToTheSetting) {
  settings::SettingsStore s;
  Cores cores(8);
  EXPECT_EQ(thumbnailThreads(s), 8);
  settings::write(s, settings::keys::ThumbNailThreads, 3);
  EXPECT_EQ(thumbnailThreads(s), 3);
  settings::write(s, settings::keys::ThumbNailThreads, 1);
  EXPECT_EQ(thumbnailThreads(s), 1);
  EXPECT_EQ(ThumbnailPipeline::create(s, folderLoadRecipe({})), nullptr);  // one thread: the loops work alone
  cores.set(1);
  settings::write(s, settings::keys::ThumbNailThreads, 0);
  EXPECT_EQ(thumbnailThreads(s), 1);
}

// A picture rewritten after a worker read it is decoded again by the loop.
TEST(ThumbnailPipeline, APictureChangedAfterItWasReadAheadIsDecodedAgain) {
  BrowserHarness h;
  const QString a = h.addPicture("a.jpg", 640, 480, QColor(255, 0, 0));
  const auto waitFor = [&](const ThumbnailPipeline& p) {
    for (int i = 0; i < 2000 && !p.isReady(a); ++i) QThread::msleep(5);
    ASSERT_TRUE(p.isReady(a));
  };
  ThumbnailPipeline pipeline(2, 4, folderLoadRecipe({}));
  pipeline.prepare(a);
  waitFor(pipeline);
  image::WorkImage probe;
  {
    const image::WorkAheadScope scope(probe, &pipeline);
    probe.setJpegScale(image::JpegScale::Quarter);
    ASSERT_TRUE(probe.loadFromFile(a, image::Format::Jpeg).ok);
  }
  EXPECT_EQ(pipeline.taken().decodes, 1);

  ThumbnailPipeline again(2, 4, folderLoadRecipe({}));
  again.prepare(a);
  waitFor(again);
  h.addPicture("a.jpg", 640, 480, QColor(0, 0, 255));  // rewritten
  image::WorkImage work;
  const image::WorkAheadScope scope(work, &again);
  work.setJpegScale(image::JpegScale::Quarter);
  ASSERT_TRUE(work.loadFromFile(a, image::Format::Jpeg).ok);
  EXPECT_EQ(again.taken().decodes, 0);
  EXPECT_GT(work.image().pixelColor(80, 60).blue(), 200);
}

}  // namespace
}  // namespace lvx

namespace lvx {
namespace {

// A large catalogued folder: its thumbnail files are looked for on a worker;
// a lost one is still rebuilt, and every picture gets its cell.
TEST(ThumbnailFilesAhead, ALostThumbnailInALargeFolderIsRebuilt) {
  BrowserHarness h;
  QStringList paths;
  for (int i = 0; i < 300; ++i) paths << h.addPicture(QString("p%1.png").arg(i, 3, 10, QLatin1Char('0')), 8, 6);
  Cores cores(1);
  h.select(h.pictures);
  ASSERT_EQ(h.recordCount(), 300);
  const QStringList lost = {paths[0], paths[150], paths[299]};
  for (const QString& p : lost) ASSERT_TRUE(QFile::remove(h.record(p)->Filestore));

  cores.set(2);
  h.select(h.pictures);
  EXPECT_EQ(h.grid.imageCount(), 300);
  for (const QString& p : lost) EXPECT_TRUE(QFile::exists(h.record(p)->Filestore)) << p.toStdString();

  // Directly: answers for exactly the files asked about, else a look of its own.
  std::vector<QString> names;
  for (const QString& p : paths) names.push_back(QFileInfo(p).fileName());
  ThumbnailFilesAhead ahead(h.programFolder, h.pictures, names);
  const QString thumb1 = catalog::thumbnailPathFor(h.programFolder, paths[1], false);
  const QString thumb150 = catalog::thumbnailPathFor(h.programFolder, paths[150], false);
  ASSERT_TRUE(QFile::remove(thumb150));
  EXPECT_TRUE(ahead.exists(1, names[1], thumb1));
  EXPECT_FALSE(ahead.exists(150, names[150], thumb150));
  EXPECT_FALSE(ahead.exists(1, names[1], thumb1 + "x"));  // another file: looked at now
  EXPECT_TRUE(ahead.exists(2, names[1], thumb1));         // another picture at that place: looked at now
  EXPECT_TRUE(ahead.exists(5000, names[1], thumb1));      // out of range
}

}  // namespace
}  // namespace lvx
