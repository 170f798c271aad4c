// The folder watch's logic with the real catalog, builder and shown folder,
// fed with the events another program's changes would raise: pictures show,
// change and go as a load and Delete would have them, the frame stays with
// its picture, and a load running around the watch is never disturbed.

#include "browser_fixture.h"

#include "catalog/folder_watch.h"
#include "platform/image/interrupt.h"
#include "support/exif_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace lvx {
namespace {

using test::BrowserFixture;

FolderEvent ev(FolderEvent::Kind kind, const char* name, std::uint32_t cookie = 0) {
  return FolderEvent{kind, QString::fromLatin1(name), cookie};
}

struct Watched : BrowserFixture {
  test::FakeFolderWatcher watcher;
  FolderWatch watch{shown, fileList, table, builder, settings, watcher, tree};
  int framedChanges = 0;

  Watched() {
    watch.framedChanged = [this] {
      ++framedChanges;
      selection.imageSelect(shown.selectedIndex());
    };
    for (int i = 0; i < 4; ++i) addPicture(QString("p%1.png").arg(i), 60 + i * 10, 40);
    select(pictures);
  }
  QStringList names() const {
    QStringList out;
    for (const QString& p : folderFiles()) out << QFileInfo(p).fileName();
    return out;
  }
  // Every picture shown has a record, as a load leaves it, and a thumbnail.
  void expectRecordsAsALoadWrites() {
    for (const QString& path : folderFiles()) {
      SCOPED_TRACE(path.toStdString());
      const auto rec = record(path);
      ASSERT_TRUE(rec);
      FileInfo info;
      ASSERT_TRUE(queryFileInfo(path, &info));
      EXPECT_EQ(rec->Filesize, info.size);
      EXPECT_EQ(rec->Date, info.date);
      EXPECT_EQ(rec->Time, info.time);
      EXPECT_EQ(rec->Filestore, catalog::thumbnailPathFor(programFolder, path, false));
      EXPECT_TRUE(QFile::exists(rec->Filestore));
      const QSize size = test::pictureSize(path);  // a picture that cannot be decoded: no size known
      EXPECT_EQ(QSize(rec->Width.value_or(0), rec->Height.value_or(0)), size.isValid() ? size : QSize(0, 0));
      EXPECT_TRUE(rec->Spare.startsWith("Taken:"));
    }
    qint64 bytes = 0;
    for (const QString& p : folderFiles()) bytes += QFileInfo(p).size();
    EXPECT_EQ(state.load.FolderBytes, bytes);
    EXPECT_EQ(status.panelText(2), megabytesText(bytes));
    EXPECT_EQ(status.panelText(1), filesText(fileList.count()));
  }
};

TEST(FolderWatch, FollowsTheFolderShownFromBeforeItIsListed) {
  Watched w;
  EXPECT_EQ(w.watcher.watching, w.pictures);
  const QString other = w.sandbox.mkdir("other");
  w.select(other);
  EXPECT_EQ(w.watcher.watching, other);
}

TEST(FolderWatch, APictureCopiedInShowsAtItsPlaceWithItsRecordAndThumbnail) {
  Watched w;
  w.selectCell(3);
  w.addPicture("b.png", 77, 33);
  w.watcher.deliver({ev(FolderEvent::Created, "b.png"), ev(FolderEvent::Written, "b.png"),
                     ev(FolderEvent::Closed, "b.png")});
  EXPECT_FALSE(w.watch.applyDue(-1));
  EXPECT_EQ(w.names(), QStringList({"b.png", "p0.png", "p1.png", "p2.png", "p3.png"}));
  EXPECT_EQ(w.grid.cells[0], w.record(w.pictures + "b.png")->Filestore);
  EXPECT_EQ(w.shown.selectedPath(), w.pictures + "p3.png");  // the frame stays on its picture
  EXPECT_EQ(w.framedChanges, 0);
  w.expectRecordsAsALoadWrites();
}

TEST(FolderWatch, AFileStillBeingWrittenWaitsUntilItIsClosed) {
  Watched w;
  w.addPicture("b.png", 77, 33);
  w.watcher.deliver({ev(FolderEvent::Created, "b.png"), ev(FolderEvent::Written, "b.png")});
  EXPECT_TRUE(w.watch.applyDue(-1));  // left for later
  EXPECT_EQ(w.grid.imageCount(), 4);
  w.watcher.deliver({ev(FolderEvent::Closed, "b.png")});
  EXPECT_FALSE(w.watch.applyDue(-1));
  EXPECT_EQ(w.grid.imageCount(), 5);
}

TEST(FolderWatch, AReplacedPictureGetsANewThumbnailAndKeepsItsFrame) {
  Watched w;
  w.selectCell(1);
  const QString path = w.pictures + "p1.png";
  const QString thumbnail = w.record(path)->Filestore;
  const QSize before = test::pictureSize(thumbnail);
  w.addPicture("p1.png", 200, 50, QColor(10, 200, 10));  // written anew by another program
  w.watcher.deliver({ev(FolderEvent::Written, "p1.png"), ev(FolderEvent::Closed, "p1.png")});
  w.watch.applyDue(-1);
  EXPECT_EQ(w.grid.imageCount(), 4);
  EXPECT_EQ(w.shown.selectedPath(), path);
  EXPECT_EQ(w.framedChanges, 1);  // previewed anew
  EXPECT_EQ(w.preview.img.size(), QSize(200, 50));
  EXPECT_NE(test::pictureSize(thumbnail), before);
  EXPECT_EQ(w.record(path)->Width, 200);
  w.expectRecordsAsALoadWrites();
}

TEST(FolderWatch, ARenamedPictureMovesAndTheFrameGoesWithIt) {
  Watched w;
  w.selectCell(1);
  const QString oldThumbnail = w.record(w.pictures + "p1.png")->Filestore;
  ASSERT_TRUE(QFile::rename(w.pictures + "p1.png", w.pictures + "z.png"));
  w.watcher.deliver({ev(FolderEvent::MovedOut, "p1.png", 7), ev(FolderEvent::MovedIn, "z.png", 7)});
  w.watch.applyDue(-1);
  EXPECT_EQ(w.names(), QStringList({"p0.png", "p2.png", "p3.png", "z.png"}));
  EXPECT_EQ(w.shown.selectedPath(), w.pictures + "z.png");
  EXPECT_EQ(w.status.panelText(3), w.pictures + "z.png");
  EXPECT_FALSE(w.record(w.pictures + "p1.png"));
  EXPECT_FALSE(QFile::exists(oldThumbnail));
  EXPECT_EQ(w.fileList.count(), 4);
  w.expectRecordsAsALoadWrites();
}

TEST(FolderWatch, ARemovedPictureGoesWithItsRecordAndThumbnailAndTheFrameMovesOn) {
  Watched w;
  w.selectCell(2);
  const QString path = w.pictures + "p2.png";
  const QString thumbnail = w.record(path)->Filestore;
  ASSERT_TRUE(QFile::remove(path));
  w.watcher.deliver({ev(FolderEvent::Removed, "p2.png")});
  w.watch.applyDue(-1);
  EXPECT_EQ(w.names(), QStringList({"p0.png", "p1.png", "p3.png"}));
  EXPECT_FALSE(w.record(path));
  EXPECT_FALSE(QFile::exists(thumbnail));
  EXPECT_EQ(w.shown.selectedPath(), w.pictures + "p3.png");
  EXPECT_EQ(w.framedChanges, 1);
  EXPECT_EQ(w.status.panelText(3), w.pictures + "p3.png");
  w.expectRecordsAsALoadWrites();
}

TEST(FolderWatch, WhatTheProgramDidItselfIsNotDoneTwice) {
  Watched w;
  w.selectCell(0);
  w.renameDialog.answer = "q.png";
  w.commands.rename();  // renames on disk, rebuilds the thumbnail, frames q.png
  const QString thumbnail = w.record(w.pictures + "q.png")->Filestore;
  const QDateTime built = QFileInfo(thumbnail).lastModified();
  w.watcher.deliver({ev(FolderEvent::MovedOut, "p0.png", 3), ev(FolderEvent::MovedIn, "q.png", 3)});
  w.watch.applyDue(-1);
  EXPECT_EQ(QFileInfo(thumbnail).lastModified(), built);  // not built again
  EXPECT_EQ(w.names(), QStringList({"p1.png", "p2.png", "p3.png", "q.png"}));
  EXPECT_EQ(w.framedChanges, 0);

  w.keys.keyDown(kKeyDelete);  // deletes the framed q.png
  ASSERT_FALSE(QFile::exists(w.pictures + "q.png"));
  w.watcher.deliver({ev(FolderEvent::Removed, "q.png")});
  w.watch.applyDue(-1);
  EXPECT_EQ(w.names(), QStringList({"p1.png", "p2.png", "p3.png"}));
  EXPECT_EQ(w.fileList.count(), 3);
  w.expectRecordsAsALoadWrites();
}

TEST(FolderWatch, NamesThatAreNotPicturesAreLeftAlone) {
  Watched w;
  w.sandbox.write("pics/notes.txt", "x");
  w.sandbox.write("pics/.hidden.png", "x");
  w.sandbox.mkdir("pics/sub.png");
  w.watcher.deliver({ev(FolderEvent::Closed, "notes.txt"), ev(FolderEvent::Closed, ".hidden.png"),
                     ev(FolderEvent::Created, "sub.png")});
  w.watch.applyDue(-1);
  w.watch.applyDue(-1);
  EXPECT_EQ(w.grid.imageCount(), 4);
  EXPECT_EQ(w.fileList.count(), 4);
}

TEST(FolderWatch, LostEventsAreMadeUpByListingTheFolderAgain) {
  Watched w;
  w.addPicture("new.png", 30, 30);
  ASSERT_TRUE(QFile::remove(w.pictures + "p0.png"));
  w.watcher.deliver({}, /*overflow=*/true);
  w.watch.applyDue(-1);
  EXPECT_EQ(w.names(), QStringList({"new.png", "p1.png", "p2.png", "p3.png"}));
  w.expectRecordsAsALoadWrites();
}

TEST(FolderWatch, AVanishedFolderMovesTheTreeToItsNearestParent) {
  Watched w;
  const QString deep = w.sandbox.mkdir("pics/a/b");
  w.select(deep);
  ASSERT_TRUE(QDir(w.pictures + "a").removeRecursively());
  w.watcher.deliver({}, false, /*gone=*/true);
  w.watch.applyDue(-1);
  EXPECT_EQ(w.tree.selected, w.pictures);
  EXPECT_EQ(w.shown.folder(), w.pictures);
  EXPECT_EQ(w.grid.imageCount(), 4);
}

TEST(FolderWatch, NothingIsChangedUnderAModalDialog) {
  Watched w;
  bool modal = true;
  w.watch.mayApply = [&] { return !modal; };
  w.addPicture("b.png", 20, 20);
  w.watcher.deliver({ev(FolderEvent::Closed, "b.png")});
  EXPECT_TRUE(w.watch.applyDue(-1));
  EXPECT_EQ(w.grid.imageCount(), 4);
  modal = false;
  EXPECT_FALSE(w.watch.applyDue(-1));
  EXPECT_EQ(w.grid.imageCount(), 5);
}

// The viewer's or the scan's large decode serves messages in its poll: a
// picture the watch would decode meanwhile waits until that decode is over.
TEST(FolderWatch, NothingIsChangedWhileALargeDecodeServesMessages) {
  Watched w;
  w.addPicture("b.png", 20, 20);
  w.watcher.deliver({ev(FolderEvent::Closed, "b.png")});
  bool leftForLater = false;
  int shownInThePoll = -1;
  image::Interrupt decode(
      [&] {
        leftForLater = w.watch.applyDue(-1);
        shownInThePoll = w.grid.imageCount();
        return false;
      },
      std::chrono::milliseconds(0));
  EXPECT_FALSE(decode.stop());
  EXPECT_TRUE(leftForLater);
  EXPECT_EQ(shownInThePoll, 4);
  EXPECT_FALSE(w.watch.applyDue(-1));
  EXPECT_EQ(w.grid.imageCount(), 5);
  w.expectRecordsAsALoadWrites();
}

// A watch event during a load: applied only in the load's message-serving
// calls between pictures, never while it works on one; the load shows every
// picture once, at its place, and its records stay whole.
TEST(FolderWatch, EventsDuringALoadWaitForItsMessageServingCalls) {
  Watched w;
  for (int i = 4; i < 8; ++i) w.addPicture(QString("p%1.png").arg(i), 30 + i, 20);
  w.addPicture("unknown.png", 20, 20);
  QFile::resize(w.pictures + "unknown.png", 10);  // damaged: the load shows its box
  int heldInTheBox = -1;
  w.prompts.onMessage = [&] {
    // Inside the load's message box, with a record being appended.
    w.addPicture("boxed.png", 25, 25);
    w.watcher.deliver({ev(FolderEvent::Closed, "boxed.png")});
    heldInTheBox = w.watch.applyDue(-1);
    EXPECT_EQ(w.shown.indexOf(w.pictures + "boxed.png"), -1);
  };
  // In the load's first message-serving call between pictures: a new picture,
  // one renamed and one removed.
  w.pump.at(w.pump.calls() + 4, [&] {
    w.addPicture("a-new.png", 40, 40);
    QFile::rename(w.pictures + "p6.png", w.pictures + "m6.png");
    QFile::remove(w.pictures + "p7.png");
    w.watcher.deliver({ev(FolderEvent::Closed, "a-new.png"), ev(FolderEvent::MovedOut, "p6.png", 9),
                       ev(FolderEvent::MovedIn, "m6.png", 9), ev(FolderEvent::Removed, "p7.png")});
    EXPECT_FALSE(w.watch.applyDue(-1));
  });
  w.select(w.pictures);
  EXPECT_EQ(heldInTheBox, 1);
  w.watch.applyDue(-1);  // what waited for the box
  EXPECT_EQ(w.names(), QStringList({"a-new.png", "boxed.png", "m6.png", "p0.png", "p1.png", "p2.png", "p3.png",
                                    "p4.png", "p5.png", "unknown.png"}));
  EXPECT_EQ(w.fileList.count(), 10);
  EXPECT_EQ(w.recordCount(), 10);
  w.expectRecordsAsALoadWrites();
}

}  // namespace
}  // namespace lvx
