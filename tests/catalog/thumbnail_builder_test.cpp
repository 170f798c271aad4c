// Thumbnail building: the format table of the folder load, BuildNewThumbNail's
// stricter resample rule, UpDateThumbNail inside and outside the shown folder.

#include "platform/settings/settings_keys.h"
#include "support/browser_harness.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace lvx {
namespace {

using test::BrowserHarness;
using test::pictureSize;

struct BuildCase {
  const char* name;
  int width;
  int height;
  QSize thumbnail;  // expected size of the thumbnail file
};

// Pictures are loaded one folder at a time, in name order, so the JPEG scale a
// picture sees is the one the picture before it left.
TEST(FolderLoadBuild, FollowsTheFormatTable) {
  BrowserHarness h;
  const BuildCase cases[] = {
      {"a_large.jpg", 1600, 1200, {100, 75}},  // queried at a quarter: 400 x 300, decoded so, resampled
      {"b_small.jpg", 300, 200, {100, 66}},    // queried 75 x 50 < 100: decoded at full size, resampled
      {"c_small.gif", 80, 60, {80, 60}},       // narrower than the thumbnail: kept
      {"d_icon.ico", 32, 32, {32, 32}},        // icons are never resampled
      {"e_wide.gif", 400, 50, {100, 12}},      // wide enough: resampled, height follows
      {"f_wide.png", 1000, 10, {100, 1}},      // a side never drops to zero
  };
  for (const BuildCase& c : cases) h.addPicture(QString::fromLatin1(c.name), c.width, c.height);
  h.select(h.pictures);

  ASSERT_EQ(h.grid.imageCount(), static_cast<int>(std::size(cases)));
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto rec = h.record(h.pictures + QLatin1String(c.name));
    ASSERT_TRUE(rec);
    EXPECT_EQ(pictureSize(rec->Filestore), c.thumbnail);
  }
  // "Width"/"Height" keep what the query reported at the scale then current.
  EXPECT_EQ(h.record(h.pictures + "a_large.jpg")->Width, 400);
  EXPECT_EQ(h.record(h.pictures + "a_large.jpg")->Height, 300);
  EXPECT_EQ(h.record(h.pictures + "b_small.jpg")->Width, 75);
  EXPECT_EQ(h.record(h.pictures + "c_small.gif")->Width, 80);
  // The small JPEG left the scale at full size.
  EXPECT_EQ(h.work.jpegScale(), image::JpegScale::Full);
}

// After a small JPEG left the scale at full size, the next JPEG is queried at
// full size; its quarter-size decode would be narrower than the thumbnail, so
// it is decoded at full size instead of enlarging a reduction.
TEST(FolderLoadBuild, NeverEnlargesAReducedDecode) {
  BrowserHarness h;
  h.addPicture("a.jpg", 300, 200);
  h.addPicture("b.jpg", 360, 240);
  h.select(h.pictures);
  const auto rec = h.record(h.pictures + "b.jpg");
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->Width, 360);  // the query ran at full size
  EXPECT_EQ(pictureSize(rec->Filestore), QSize(100, 66));
  EXPECT_EQ(h.work.lastDecodeSize(), QSize(360, 240));
  EXPECT_EQ(h.work.jpegScale(), image::JpegScale::Quarter);  // as the rules leave it
}

TEST(BuildNewThumbNail, ResamplesOnlyWhenWiderAndTaller) {
  BrowserHarness h;
  const BuildCase cases[] = {
      {"small.gif", 80, 60, {80, 60}},
      {"wide.gif", 400, 50, {400, 50}},  // 50 is not above 100: kept
      {"big.png", 400, 300, {100, 75}},
      {"big.jpg", 1600, 1200, {100, 75}},
  };
  for (const BuildCase& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = h.addPicture(QString::fromLatin1(c.name), c.width, c.height);
    h.builder.BuildNewThumbNail(path);
    const auto rec = h.record(path);
    ASSERT_TRUE(rec);
    EXPECT_EQ(pictureSize(rec->Filestore), c.thumbnail);
    EXPECT_FALSE(rec->Width.has_value());  // only folder loads write the size fields
    EXPECT_EQ(rec->Filesize, QFileInfo(path).size());
  }
  EXPECT_EQ(h.recordCount(), 4);
  // A second build of a catalogued picture changes nothing.
  h.builder.BuildNewThumbNail(h.pictures + "small.gif");
  EXPECT_EQ(h.recordCount(), 4);
}

TEST(BuildNewThumbNail, InsertsIntoTheShownFolderAtItsSortedPlace) {
  BrowserHarness h;
  h.addPicture("a.png", 200, 150);
  h.addPicture("c.png", 200, 150);
  h.select(h.pictures);
  ASSERT_EQ(h.folderFiles().size(), 2);
  const QString b = h.addPicture("B.png", 200, 150);
  h.builder.BuildNewThumbNail(b);
  EXPECT_FALSE(h.table.isOpen());
  EXPECT_EQ(h.folderFiles(), QStringList({h.pictures + "a.png", b, h.pictures + "c.png"}));
  ASSERT_EQ(h.grid.imageCount(), 3);
  EXPECT_EQ(h.grid.cells[1], h.record(b)->Filestore);
  EXPECT_EQ(h.status.panelText(1), "3 Files");
  EXPECT_EQ(h.lists.FolderFileCount, 3);
  EXPECT_EQ(h.fileList.count(), 3);
  EXPECT_EQ(h.status.panelText(2), megabytesText(QFileInfo(h.pictures + "a.png").size() +
                                                 QFileInfo(b).size() + QFileInfo(h.pictures + "c.png").size()));
}

TEST(UpDateThumbNail, RebuildsInPlaceInTheShownFolder) {
  BrowserHarness h;
  const QString a = h.addPicture("a.png", 400, 300);
  h.addPicture("b.png", 400, 300);
  h.select(h.pictures);
  const QString thumb = h.record(a)->Filestore;
  h.grid.selected = 0;

  // The picture changes on disk and the thumbnail width setting changes.
  h.addPicture("a.png", 800, 200, QColor(10, 200, 10));
  settings::write(h.settings, settings::keys::ThumbNailWidth, 120);
  h.builder.UpDateThumbNail(a);
  EXPECT_FALSE(h.table.isOpen());

  const auto rec = h.record(a);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->Filestore, thumb);  // the same thumbnail file, rewritten
  EXPECT_EQ(pictureSize(thumb), QSize(120, 30));
  EXPECT_EQ(rec->Filesize, QFileInfo(a).size());
  EXPECT_EQ(h.recordCount(), 2);
  EXPECT_EQ(h.grid.imageCount(), 2);
  EXPECT_EQ(h.grid.cells[0], thumb);
  EXPECT_EQ(h.grid.selected, 0);
  EXPECT_EQ(h.status.panelText(2),
            megabytesText(QFileInfo(a).size() + QFileInfo(h.pictures + "b.png").size()));
}

TEST(UpDateThumbNail, OutsideTheShownFolderLeavesGridAndStatusAlone) {
  BrowserHarness h;
  h.addPicture("a.png", 200, 150);
  h.select(h.pictures);
  const QString other = h.sandbox.mkdir("other") + "x.png";
  image::WorkImage w;
  w.setImage(test::makePicture(300, 300));
  ASSERT_TRUE(w.saveToFile(other).ok);
  const QStringList statusBefore = h.status.writes;

  h.builder.UpDateThumbNail(other);
  const auto rec = h.record(other);
  ASSERT_TRUE(rec);
  EXPECT_EQ(pictureSize(rec->Filestore), QSize(100, 100));
  EXPECT_EQ(h.grid.imageCount(), 1);
  EXPECT_EQ(h.folderFiles().size(), 1);
  EXPECT_EQ(h.status.writes, statusBefore);
}

// On a case-sensitive file system "a.png" and "A.png" are two pictures: each
// keeps its own record; a record is taken over only when its file is gone.
TEST(UpDateThumbNail, TakesOverARecordThatDiffersInCaseOnlyWhenItsFileIsGone) {
  BrowserHarness h;
  const QString lower = h.addPicture("a.png", 200, 100);
  const QString upper = h.addPicture("A.png", 300, 100);
  h.builder.UpDateThumbNail(lower);
  h.builder.UpDateThumbNail(upper);
  EXPECT_EQ(h.recordCount(), 2);
  EXPECT_NE(h.record(lower)->Filestore, h.record(upper)->Filestore);

  // Renamed on disk to a new letter case: the record follows.
  const QString renamed = h.pictures + "Photo.png";
  const QString original = h.addPicture("photo.png", 200, 100);
  h.builder.UpDateThumbNail(original);
  ASSERT_TRUE(QFile::rename(original, renamed));
  h.builder.UpDateThumbNail(renamed);
  EXPECT_EQ(h.recordCount(), 3);
  EXPECT_TRUE(h.record(renamed));
  EXPECT_FALSE(h.record(original));
}

}  // namespace
}  // namespace lvx
