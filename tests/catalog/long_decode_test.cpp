// A folder load meeting pictures that take long or cannot be decoded: a large
// picture's decode serves messages between its rows, so typed keys, a new
// selection and the close request are answered while it runs and stop it; a
// picture refused for its size is named like one of unknown format; a thin
// picture's thumbnail is made without ever enlarging it first.

#include "support/browser_harness.h"

#include "platform/image/interrupt.h"
#include "platform/image/jpeg.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <chrono>

namespace lvx {
namespace {

using test::BrowserHarness;

// 4 megapixels: a decode that serves messages (smaller ones take a few
// milliseconds and do not).
QImage largePicture() {
  QImage img(2000, 2000, QImage::Format_RGB32);
  img.fill(QColor(90, 140, 60));
  return img;
}

// The load's calls: 1 and 2 at its start, 3 before the first picture; a
// large first picture's decode makes call 4 at its first row.
constexpr int kFirstCallInsideTheDecode = 4;

TEST(LongDecode, ANewSelectionStopsItAtOnceAndItsLoadFollowsTheStoppedOne) {
  BrowserHarness h;
  const QString big = h.addPicture("big.png", largePicture());
  const QString second = h.sandbox.mkdir("second");
  image::WorkImage w;
  w.setImage(test::makePicture(120, 90));
  ASSERT_TRUE(w.saveToFile(second + "x.png").ok);

  bool insideTheDecode = false;
  bool secondLoadNestedInTheDecode = true;
  h.pump.at(kFirstCallInsideTheDecode, [&] {
    // Messages are served while the picture decodes: nothing of it is stored yet.
    insideTheDecode = h.work.interrupt() != nullptr && !h.record(big) && h.grid.imageCount() == 0;
    h.select(second);
  });
  h.pump.at(kFirstCallInsideTheDecode + 1, [&] { secondLoadNestedInTheDecode = h.work.interrupt() != nullptr; });
  h.select(h.pictures);

  EXPECT_TRUE(insideTheDecode);
  EXPECT_FALSE(secondLoadNestedInTheDecode);  // the first load had dropped its picture
  EXPECT_FALSE(h.record(big));                // never half built
  EXPECT_EQ(h.folderFiles(), QStringList({second + "x.png"}));
  EXPECT_EQ(h.grid.imageCount(), 1);
  EXPECT_EQ(h.settings.readString("LastDir", "BLANK"), second);
  EXPECT_EQ(h.status.panelText(1), "1 Files");
  EXPECT_EQ(h.recordCount(), 1);
}

TEST(LongDecode, TheCloseRequestStopsItAtOnce) {
  BrowserHarness h;
  const QString big = h.addPicture("big.png", largePicture());
  h.addPicture("small.png", 120, 90);
  h.pump.at(kFirstCallInsideTheDecode, [&] {
    h.state.scan.ScanRunning = 0;  // the close request
    h.state.load.StopLoading = 1;
    h.pump.processEvents();
    h.state.show.SlideShowRunning = 0;
    h.pump.processEvents();
    h.lists.release();  // the close event
    h.table.close();
  });
  h.select(h.pictures);
  // Nothing ran after the close: the decode stopped at the poll that served it.
  EXPECT_EQ(h.pump.calls(), kFirstCallInsideTheDecode + 2);
  EXPECT_FALSE(h.lists.alive());
  EXPECT_FALSE(h.table.isOpen());
  EXPECT_EQ(h.progress.position(), 0);
  EXPECT_FALSE(h.record(big));
  EXPECT_EQ(h.recordCount(), 0);
}

TEST(LongDecode, ACommandThatDecodesWaitsForTheDecodeAndLeavesEveryRecordWhole) {
  // Build Thumbnail of a shown picture, picked while the next one decodes:
  // it runs once that decode is over, and both records come out complete.
  BrowserHarness h;
  const QString a = h.addPicture("a.png", 120, 90);
  const QString big = h.addPicture("big.png", largePicture());
  // Calls: 1, 2 start, 3 before a, 4 before big, 5 inside big's decode.
  bool waited = false;
  h.pump.at(kFirstCallInsideTheDecode + 1, [&] {
    const QString thumbnail = h.record(a)->Filestore;
    ASSERT_TRUE(QFile::remove(thumbnail));
    h.builder.UpDateThumbNail(a);
    waited = !QFileInfo::exists(thumbnail);
  });
  h.select(h.pictures);
  EXPECT_TRUE(waited);
  EXPECT_EQ(h.folderFiles(), QStringList({a, big}));
  EXPECT_EQ(h.recordCount(), 2);
  for (const QString& path : {a, big}) {
    SCOPED_TRACE(path.toStdString());
    const auto rec = h.record(path);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->Filename, path);
    EXPECT_TRUE(QFileInfo::exists(rec->Filestore));
    EXPECT_EQ(rec->Filesize.value_or(-1), QFileInfo(path).size());
  }
  EXPECT_EQ(test::pictureSize(h.record(big)->Filestore), QSize(100, 100));
}

TEST(LongDecode, AnEditedPictureWhoseRebuildIsStoppedKeepsItsRecordAndThumbnail) {
  BrowserHarness h;
  const QString big = h.addPicture("big.png", largePicture());
  h.select(h.pictures);
  const auto before = h.record(big);
  ASSERT_TRUE(before);
  const QByteArray thumbnail = [&] {
    QFile f(before->Filestore);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  // Edited since: a different picture of another size.
  QImage edited(2100, 2000, QImage::Format_RGB32);
  edited.fill(QColor(200, 30, 30));
  h.addPicture("big.png", edited);
  ASSERT_NE(QFileInfo(big).size(), before->Filesize.value_or(-1));

  const int start = h.pump.calls();
  h.pump.at(start + kFirstCallInsideTheDecode, [&] { h.select(h.sandbox.mkdir("elsewhere")); });
  h.select(h.pictures);
  const auto after = h.record(big);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->Filesize, before->Filesize);
  EXPECT_EQ(after->Width, before->Width);
  QFile f(after->Filestore);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), thumbnail);
}

TEST(LongDecode, AScanBuildThatIsStoppedCataloguesNothing) {
  BrowserHarness h;
  const QString big = h.addPicture("big.png", largePicture());
  image::Interrupt escape([] { return true; }, std::chrono::milliseconds(0));
  {
    const image::InterruptScope scope(h.work, escape);
    h.builder.BuildNewThumbNail(big);
  }
  EXPECT_EQ(escape.polls(), 1);
  EXPECT_FALSE(h.table.isOpen());
  EXPECT_FALSE(h.record(big));
  EXPECT_EQ(h.recordCount(), 0);
  // Not stopped, it builds as before.
  h.builder.BuildNewThumbNail(big);
  EXPECT_TRUE(h.record(big));
}

TEST(RefusedPictures, AreNamedInTheLoadsBoxLikeAnUnknownFormat) {
  BrowserHarness h;
  const QStringList refused = {h.pictures + "many_scans.jpg", h.pictures + "huge_progressive.jpg"};
  ASSERT_TRUE(QFile::copy(test::fixturesDir() + "jpeg/progressive_150_scans_64x48.jpg", refused[0]));
  ASSERT_TRUE(QFile::copy(test::fixturesDir() + "jpeg/progressive_30000x20000_cut.jpg", refused[1]));
  h.addPicture("fine.png", 120, 90);
  h.select(h.pictures);

  // File-list order: fine.png, huge_progressive.jpg, many_scans.jpg.
  ASSERT_EQ(h.prompts.messages.size(), 2);
  for (int i = 0; i < 2; ++i) {
    const QString& text = h.prompts.messages[i];
    EXPECT_TRUE(text.startsWith(kPictureNotDecoded)) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\n\n" + refused[1 - i])) << text.toStdString();
  }
  EXPECT_TRUE(h.prompts.messages[0].contains("memory")) << h.prompts.messages[0].toStdString();
  EXPECT_TRUE(h.prompts.messages[1].contains("scans")) << h.prompts.messages[1].toStdString();
  EXPECT_EQ(h.prompts.options, QStringList({kQuietUnknownOption, kQuietUnknownOption}));
  // Shown as placeholders, and catalogued.
  EXPECT_EQ(h.grid.imageCount(), 3);
  EXPECT_EQ(h.recordCount(), 3);
  EXPECT_EQ(h.record(refused[0])->Width, 0);

  // Ticked once, the box keeps quiet for the rest of that load.
  BrowserHarness quiet;
  for (const char* name : {"a.jpg", "b.jpg"})
    ASSERT_TRUE(QFile::copy(test::fixturesDir() + "jpeg/progressive_150_scans_64x48.jpg", quiet.pictures + name));
  quiet.prompts.tickOption = true;
  quiet.select(quiet.pictures);
  EXPECT_EQ(quiet.prompts.messages.size(), 1);
}

TEST(ThinPictures, ReduceStraightToTheirThumbnailSize) {
  struct Case {
    QSize picture;
    int width;
    QSize thumbnail;
  } cases[] = {
      {{1600, 1200}, 100, {100, 75}},
      {{300, 200}, 100, {100, 66}},
      {{1, 12000}, 100, {1, 1000}},      // 100 wide it would be 1,200,000 tall
      {{60, 70000}, 100, {1, 1000}},
      {{300, 9000}, 100, {33, 1000}},
      {{12000, 1}, 100, {100, 1}},
      {{80, 60}, 100, {100, 75}},        // enlarged when asked to
      {{4, 5000}, 50, {1, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture.width() << " x " << c.picture.height());
    EXPECT_EQ(thumbnailSize(c.picture, c.width), c.thumbnail);
  }
}

TEST(ThinPictures, AThinJpegGetsItsThumbnailInOneReduction) {
  BrowserHarness h;
  QImage thin(1, 12000, QImage::Format_RGB32);
  thin.fill(QColor(20, 90, 160));
  const QString path = h.pictures + "thin.jpg";
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(*image::jpeg::encode(thin, 90));
  }
  h.select(h.pictures);
  const auto rec = h.record(path);
  ASSERT_TRUE(rec);
  EXPECT_EQ(test::pictureSize(rec->Filestore), QSize(1, 1000));
  EXPECT_TRUE(h.prompts.messages.isEmpty()) << h.prompts.messages.join("; ").toStdString();
  EXPECT_TRUE(h.prompts.errors.isEmpty()) << h.prompts.errors.join("; ").toStdString();
}

}  // namespace
}  // namespace lvx
