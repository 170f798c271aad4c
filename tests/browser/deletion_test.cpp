// The Delete key: picture, thumbnail and record go together after the warning,
// and the grid, the lists, the counts and the selection follow.

#include "browser_fixture.h"

#include "platform/settings/settings_keys.h"
#include "support/scoped_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

namespace lvx {
namespace {

using test::BrowserFixture;

// Creates `count` PNG pictures named p0.png upward, each 10 pixels wider than the one before (60,
// 70, 80 by 40). It then selects their folder so the grid, lists and records hold all of them.
struct Loaded : BrowserFixture {
  QStringList paths;
  explicit Loaded(int count) {
    for (int i = 0; i < count; ++i) paths << addPicture(QString("p%1.png").arg(i), 60 + i * 10, 40);
    select(pictures);
  }
  // Sum of the files' sizes on disk, compared with the megabytes panel.
  qint64 bytesOf(const QStringList& l) const {
    qint64 n = 0;
    for (const QString& p : l) n += QFileInfo(p).size();
    return n;
  }
};

// After a delete, the selection keeps its index when a picture follows and moves back one when the
// last is deleted. Deleting 2 of 3 leaves 1, deleting 0 of 3 leaves 0 (the former 1), and deleting
// the only picture leaves nothing (-1).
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
    // The catalog table is expected closed again once the key has been handled.
    EXPECT_FALSE(f.table.isOpen());

    EXPECT_EQ(f.warning.asked, 1);
    EXPECT_FALSE(QFile::exists(victim));
    EXPECT_FALSE(QFile::exists(thumbnail));
    EXPECT_FALSE(f.record(victim));
    EXPECT_EQ(f.recordCount(), c.count - 1);
    EXPECT_EQ(f.folderFiles(), rest);
    EXPECT_EQ(f.grid.imageCount(), c.count - 1);
    EXPECT_EQ(f.fileList.count(), c.count - 1);
    // Panel 1 holds the file count, panel 2 the total size of the remaining pictures, and panel 3
    // the path of the newly selected picture.
    EXPECT_EQ(f.status.panelText(1), filesText(c.count - 1));
    EXPECT_EQ(f.status.panelText(2), megabytesText(f.bytesOf(rest)));
    EXPECT_EQ(f.grid.selectedImage(), c.selectedAfter);
    if (c.selectedAfter >= 0) {
      EXPECT_EQ(f.status.panelText(3), rest[c.selectedAfter]);
      EXPECT_FALSE(f.preview.img.isNull());
    } else {
      EXPECT_TRUE(f.preview.img.isNull());
      // With no picture left, the total reads zero and the preview is emptied.
      EXPECT_EQ(f.status.panelText(2), "0.00 MB");
    }
  }
}

TEST(Delete, DeclinedOrWithoutSelectionDeletesNothing) {
  Loaded f(2);
  // With no cell selected, the key does nothing, not even ask.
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
  // A key other than Delete must not bring the warning up again.
  f.keys.keyDown('A');  // other keys are the grid's
  EXPECT_EQ(f.warning.asked, 1);
}

TEST(Delete, APictureThatCannotBeDeletedStaysWithEverythingElse) {
  Loaded f(2);
  f.selectCell(1);
  const QString thumbnail = f.record(f.paths[1])->Filestore;
  // Something that cannot be unlinked now stands where the picture was.
  ASSERT_TRUE(QFile::remove(f.paths[1]));
  // A directory with something inside cannot be removed as a file, so deleting the picture fails
  // while its thumbnail and record are still there.
  ASSERT_TRUE(QDir().mkpath(f.paths[1] + "/inside"));
  const QStringList writes = f.status.writes;

  f.keys.keyDown(kKeyDelete);

  ASSERT_EQ(f.prompts.messages.size(), 1);
  EXPECT_TRUE(f.prompts.messages[0].startsWith("Could not delete the file"));
  // The failed delete leaves thumbnail, record, cell and selection as they were, and nothing new
  // is written to the status bar.
  EXPECT_TRUE(QFile::exists(thumbnail));
  EXPECT_TRUE(f.record(f.paths[1]));
  EXPECT_EQ(f.folderFiles(), f.paths);
  EXPECT_EQ(f.grid.imageCount(), 2);
  EXPECT_EQ(f.fileList.count(), 2);
  EXPECT_EQ(f.grid.selectedImage(), 1);
  EXPECT_EQ(f.status.writes, writes);
}

// With "DeleteToTrash" on, the picture goes to the desktop's trash (the
// freedesktop layout: files/ and info/ below $XDG_DATA_HOME/Trash) and
// everything else goes as before; nothing is left in the folder.
TEST(Delete, WithTheTrashOnThePictureGoesToTheTrashWithItsInfo) {
  Loaded f(3);
  const QString home = f.sandbox.mkdir("home");
  test::ScopedEnv env;
  // HOME and XDG_DATA_HOME point into the sandbox, so the trash folders are made below it.
  env.set("HOME", home.toUtf8()).set("XDG_DATA_HOME", (home + ".local/share").toUtf8());
  // "T" switches DeleteToTrash on.
  settings::write(f.settings, settings::keys::DeleteToTrash, QStringLiteral("T"));
  f.selectCell(1);
  const QString victim = f.paths[1];
  const QByteArray bytes = [&] {
    QFile in(victim);
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }();
  const QString thumbnail = f.record(victim)->Filestore;

  f.keys.keyDown(kKeyDelete);

  EXPECT_TRUE(f.warning.toTrash);
  EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('\n').toStdString();
  const QString trash = home + ".local/share/Trash/";
  EXPECT_EQ(QDir(trash + "files").entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
            QStringList({"p1.png"}));
  EXPECT_EQ(QDir(trash + "info").entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
            QStringList({"p1.png.trashinfo"}));
  QFile moved(trash + "files/p1.png");
  ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
  EXPECT_EQ(moved.readAll(), bytes);
  QFile info(trash + "info/p1.png.trashinfo");
  ASSERT_TRUE(info.open(QIODevice::ReadOnly));
  const QString infoText = QString::fromUtf8(info.readAll());
  EXPECT_TRUE(infoText.startsWith("[Trash Info]\n")) << infoText.toStdString();
  // The Path entry holds the picture's full path, percent-encoded with its slashes left as they
  // are.
  EXPECT_TRUE(infoText.contains("Path=" + QString::fromUtf8(QUrl::toPercentEncoding(victim, "/")) + "\n"))
      << infoText.toStdString();
  EXPECT_TRUE(infoText.contains("DeletionDate=")) << infoText.toStdString();

  // Thumbnail, record, cell, lists and totals go as before; the folder keeps
  // only the other two pictures.
  EXPECT_FALSE(QFile::exists(victim));
  EXPECT_FALSE(QFile::exists(thumbnail));
  EXPECT_FALSE(f.record(victim));
  EXPECT_EQ(f.folderFiles(), QStringList({f.paths[0], f.paths[2]}));
  EXPECT_EQ(f.grid.imageCount(), 2);
  EXPECT_EQ(f.status.panelText(1), filesText(2));
  EXPECT_EQ(QDir(f.pictures).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
            QStringList({"p0.png", "p2.png"}));
  // The middle of three was deleted, so the selection stays at index 1, now p2.png.
  EXPECT_EQ(f.grid.selectedImage(), 1);
}

TEST(Delete, WithTheTrashOffNothingReachesTheTrash) {
  // Both a stored "F" and a missing key count as off: the picture is deleted outright and no Trash
  // folder is made.
  for (const char* stored : {static_cast<const char*>("F"), static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(stored ? stored : "not stored");
    Loaded f(2);
    const QString home = f.sandbox.mkdir("home");
    test::ScopedEnv env;
    env.set("HOME", home.toUtf8()).set("XDG_DATA_HOME", (home + "data").toUtf8());
    if (stored) settings::write(f.settings, settings::keys::DeleteToTrash, QString::fromLatin1(stored));
    f.selectCell(0);
    f.keys.keyDown(kKeyDelete);
    EXPECT_FALSE(f.warning.toTrash);
    EXPECT_FALSE(QFile::exists(f.paths[0]));
    EXPECT_FALSE(QDir(home + "data/Trash").exists());
  }
}

TEST(Delete, APictureTheTrashRefusesStaysWithEverythingElse) {
  Loaded f(2);
  const QString home = f.sandbox.mkdir("home");
  // A file where the trash folder would be: nothing can be moved into it.
  f.sandbox.write("home/data/Trash", "in the way");
  test::ScopedEnv env;
  env.set("HOME", home.toUtf8()).set("XDG_DATA_HOME", (home + "data").toUtf8());
  settings::write(f.settings, settings::keys::DeleteToTrash, QStringLiteral("T"));
  f.selectCell(1);
  const QString thumbnail = f.record(f.paths[1])->Filestore;
  f.keys.keyDown(kKeyDelete);
  ASSERT_EQ(f.prompts.messages.size(), 1);
  // The failure is reported once, and the picture stays with its thumbnail, record and cell.
  EXPECT_TRUE(f.prompts.messages[0].startsWith("Could not move the file to the trash"));
  EXPECT_TRUE(QFile::exists(f.paths[1]));
  EXPECT_TRUE(QFile::exists(thumbnail));
  EXPECT_TRUE(f.record(f.paths[1]));
  EXPECT_EQ(f.grid.imageCount(), 2);
}

TEST(Delete, APictureWithoutARecordIsNotDeleted) {
  Loaded f(2);
  f.selectCell(0);
  f.table.open();
  ASSERT_TRUE(f.table.locate(f.paths[0], catalog::LocateOptions::none()));
  // The record is removed while the grid still shows the picture; without it, Delete leaves the
  // file and the cell alone.
  f.table.deleteRecord();
  f.keys.keyDown(kKeyDelete);
  EXPECT_TRUE(QFile::exists(f.paths[0]));
  EXPECT_EQ(f.grid.imageCount(), 2);
}

TEST(GridKeys, EnterHandsTheFramedPictureToTheViewer) {
  Loaded f(3);
  QStringList opened;
  // openViewer is replaced to record the path that Enter hands over, and no warning may be shown
  // on the way.
  f.keys.openViewer = [&](const QString& path) { opened << path; };
  f.selectCell(2);
  f.keys.keyDown(kKeyEnter);
  EXPECT_EQ(opened, QStringList({f.paths[2]}));
  EXPECT_EQ(f.warning.asked, 0);
}

}  // namespace
}  // namespace lvx
