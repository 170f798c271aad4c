// The Delete key: picture, thumbnail and record go together after the warning,
// and the grid, the lists, the counts and the selection follow.

#include "browser_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace lvx {
namespace {

using test::BrowserFixture;

struct Loaded : BrowserFixture {
  QStringList paths;
  explicit Loaded(int count) {
    for (int i = 0; i < count; ++i) paths << addPicture(QString("p%1.png").arg(i), 60 + i * 10, 40);
    select(pictures);
  }
  qint64 bytesOf(const QStringList& l) const {
    qint64 n = 0;
    for (const QString& p : l) n += QFileInfo(p).size();
    return n;
  }
};

TEST(Delete, RemovesPictureThumbnailAndRecordAndMovesTheSelection) {
  struct Case {
    int count;
    int selected;
    int selectedAfter;  // -1: nothing left
  } cases[] = {{3, 0, 0}, {3, 1, 1}, {3, 2, 1}, {1, 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "delete " << c.selected << " of " << c.count);
    Loaded f(c.count);
    f.selectCell(c.selected);
    const QString victim = f.paths[c.selected];
    const QString thumbnail = f.record(victim)->Filestore;
    QStringList rest = f.paths;
    rest.removeAt(c.selected);

    f.keys.keyDown(kKeyDelete);
    EXPECT_FALSE(f.table.isOpen());

    EXPECT_EQ(f.warning.asked, 1);
    EXPECT_FALSE(QFile::exists(victim));
    EXPECT_FALSE(QFile::exists(thumbnail));
    EXPECT_FALSE(f.record(victim));
    EXPECT_EQ(f.recordCount(), c.count - 1);
    EXPECT_EQ(f.folderFiles(), rest);
    EXPECT_EQ(f.grid.imageCount(), c.count - 1);
    EXPECT_EQ(f.fileList.count(), c.count - 1);
    EXPECT_EQ(f.status.panelText(1), filesText(c.count - 1));
    EXPECT_EQ(f.status.panelText(2), megabytesText(f.bytesOf(rest)));
    EXPECT_EQ(f.grid.selectedImage(), c.selectedAfter);
    if (c.selectedAfter >= 0) {
      EXPECT_EQ(f.status.panelText(3), rest[c.selectedAfter]);
      EXPECT_FALSE(f.preview.img.isNull());
    } else {
      EXPECT_TRUE(f.preview.img.isNull());
      EXPECT_EQ(f.status.panelText(2), "0.00 MB");
    }
  }
}

TEST(Delete, DeclinedOrWithoutSelectionDeletesNothing) {
  Loaded f(2);
  f.keys.keyDown(kKeyDelete);  // no selection: no warning either
  EXPECT_EQ(f.warning.asked, 0);
  f.selectCell(0);
  f.warning.answer = false;  // "&No", Escape or the close button
  f.keys.keyDown(kKeyDelete);
  EXPECT_EQ(f.warning.asked, 1);
  EXPECT_TRUE(QFile::exists(f.paths[0]));
  EXPECT_EQ(f.recordCount(), 2);
  EXPECT_EQ(f.grid.imageCount(), 2);
  f.warning.answer = true;
  f.keys.keyDown('A');  // other keys are the grid's
  EXPECT_EQ(f.warning.asked, 1);
}

TEST(Delete, APictureThatCannotBeDeletedStaysWithEverythingElse) {
  Loaded f(2);
  f.selectCell(1);
  const QString thumbnail = f.record(f.paths[1])->Filestore;
  // Something that cannot be unlinked now stands where the picture was.
  ASSERT_TRUE(QFile::remove(f.paths[1]));
  ASSERT_TRUE(QDir().mkpath(f.paths[1] + "/inside"));
  const QStringList writes = f.status.writes;

  f.keys.keyDown(kKeyDelete);

  ASSERT_EQ(f.prompts.messages.size(), 1);
  EXPECT_TRUE(f.prompts.messages[0].startsWith("Could not delete the file"));
  EXPECT_TRUE(QFile::exists(thumbnail));
  EXPECT_TRUE(f.record(f.paths[1]));
  EXPECT_EQ(f.folderFiles(), f.paths);
  EXPECT_EQ(f.grid.imageCount(), 2);
  EXPECT_EQ(f.fileList.count(), 2);
  EXPECT_EQ(f.grid.selectedImage(), 1);
  EXPECT_EQ(f.status.writes, writes);
}

TEST(Delete, APictureWithoutARecordIsNotDeleted) {
  Loaded f(2);
  f.selectCell(0);
  f.table.open();
  ASSERT_TRUE(f.table.locate(f.paths[0], catalog::LocateOptions::none()));
  f.table.deleteRecord();
  f.keys.keyDown(kKeyDelete);
  EXPECT_TRUE(QFile::exists(f.paths[0]));
  EXPECT_EQ(f.grid.imageCount(), 2);
}

TEST(GridKeys, EnterHandsTheFramedPictureToTheViewer) {
  Loaded f(3);
  QStringList opened;
  f.keys.openViewer = [&](const QString& path) { opened << path; };
  f.selectCell(2);
  f.keys.keyDown(kKeyEnter);
  EXPECT_EQ(opened, QStringList({f.paths[2]}));
  EXPECT_EQ(f.warning.asked, 0);
}

}  // namespace
}  // namespace lvx
