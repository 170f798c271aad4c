// Commands act on the picture the user sees, also right after another command
// moved cells around, and also when they run inside a folder load's
// message-serving calls.

#include "browser_fixture.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace lvx {
namespace {

using test::BrowserFixture;

struct Folder : BrowserFixture {
  QStringList paths;
  // Pictures p00.png ... in name order, of different sizes.
  void make(int count) {
    for (int i = 0; i < count; ++i)
      paths << addPicture(QString("p%1.png").arg(i, 2, 10, QChar('0')), 60 + i * 7, 40 + i);
  }
  // Runs `command` inside the message-serving call of the next load that
  // comes right before the load reaches entry `scanIndex`.
  void loadWithCommandBefore(int scanIndex, std::function<void()> command) {
    // Two calls while the load sets up, then one before each entry.
    pump.at(pump.calls() + 3 + scanIndex, std::move(command));
    select(pictures);
  }
  QStringList names() const {
    QStringList out;
    for (const QString& p : folderFiles()) out << QFileInfo(p).fileName();
    return out;
  }
  void frame(int index) {
    grid.selected = index;
    selection.imageSelect(index);
  }
};

TEST(FramedPicture, DeleteAfterAnotherCommandDeletesThePictureThatIsFramed) {
  struct Case {
    const char* name;
    std::function<void(Folder&)> before;
    QString expectDeleted;  // file name
  } cases[] = {
      {"build thumbnail on the last cell", [](Folder& f) { f.commands.buildThumbnail(); }, "p19.png"},
      {"rename the last cell, staying last",
       [](Folder& f) {
         f.renameDialog.answer = "p99.png";
         f.commands.rename();
       },
       "p99.png"},
      {"rename the last cell to the front",
       [](Folder& f) {
         f.renameDialog.answer = "a.png";
         f.commands.rename();
       },
       "a.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Folder f;
    f.make(20);
    f.select(f.pictures);
    f.frame(19);
    c.before(f);
    const QString framed = f.folderFiles().value(f.grid.selectedImage());
    EXPECT_EQ(QFileInfo(framed).fileName(), c.expectDeleted);
    EXPECT_EQ(f.status.panelText(3), framed);  // the path shown is the framed one

    f.keys.keyDown(kKeyDelete);
    EXPECT_FALSE(QFile::exists(f.pictures + c.expectDeleted));
    EXPECT_TRUE(QFile::exists(f.paths[18]));
    EXPECT_EQ(f.grid.imageCount(), 19);
    EXPECT_EQ(f.fileList.count(), 19);
  }
}

TEST(LoadAroundCommands, DeletingTheLastShownEntryInsideTheLoadKeepsItsPlace) {
  Folder f;
  f.make(3);
  f.select(f.pictures);  // catalogued
  f.loadWithCommandBefore(2, [&] {
    f.frame(1);
    f.keys.keyDown(kKeyDelete);
  });
  EXPECT_EQ(f.names(), QStringList({"p00.png", "p02.png"}));
  EXPECT_EQ(f.grid.imageCount(), 2);
  EXPECT_EQ(f.status.panelText(1), "2 Files");
}

TEST(LoadAroundCommands, ADeleteInsideTheLoadSkipsNothing) {
  Folder f;
  f.make(4);
  f.select(f.pictures);
  f.loadWithCommandBefore(2, [&] {
    f.frame(0);
    f.keys.keyDown(kKeyDelete);
  });
  EXPECT_EQ(f.names(), QStringList({"p01.png", "p02.png", "p03.png"}));
  EXPECT_EQ(f.grid.imageCount(), 3);
}

TEST(LoadAroundCommands, APictureRenamedInsideTheLoadIsShownOnceAtItsPlace) {
  Folder f;
  f.make(4);
  f.select(f.pictures);
  f.renameDialog.answer = "z.png";
  f.loadWithCommandBefore(2, [&] {
    f.frame(0);
    f.commands.rename();
  });
  EXPECT_EQ(f.names(), QStringList({"p01.png", "p02.png", "p03.png", "z.png"}));
  EXPECT_EQ(f.grid.imageCount(), 4);
  EXPECT_EQ(f.lists.FolderFileCount, 4);
  qint64 bytes = 0;
  for (const QString& p : f.folderFiles()) bytes += QFileInfo(p).size();
  EXPECT_EQ(f.state.load.FolderBytes, bytes);
  EXPECT_EQ(f.status.panelText(2), megabytesText(bytes));
}

TEST(LoadAroundCommands, ABuildInsideTheLoadLeavesItsLookupsExact) {
  Folder f;
  f.make(1);  // p00.png, then two names that differ only in letter case
  const QString upper = f.addPicture("Q.png", 90, 30, QColor(20, 200, 20));
  const QString lower = f.addPicture("q.png", 50, 70, QColor(200, 20, 200));
  f.select(f.pictures);
  f.loadWithCommandBefore(1, [&] {
    f.frame(0);
    f.commands.buildThumbnail();  // its lookups ignore case
  });
  EXPECT_TRUE(f.state.build.LocateOptions.empty());
  ASSERT_EQ(f.grid.imageCount(), 3);
  const auto recUpper = f.record(upper);
  const auto recLower = f.record(lower);
  ASSERT_TRUE(recUpper && recLower);
  EXPECT_NE(recUpper->Filestore, recLower->Filestore);
  EXPECT_EQ(recUpper->Filesize, QFileInfo(upper).size());
  EXPECT_EQ(recLower->Filesize, QFileInfo(lower).size());
  EXPECT_EQ(f.grid.cells[1], recUpper->Filestore);
  EXPECT_EQ(f.grid.cells[2], recLower->Filestore);
}

TEST(NewFolder, AFolderThatCannotBeCreatedIsReported) {
  Folder f;
  f.tree.selected = f.pictures;
  f.tree.createError = "Permission denied";
  f.commands.newFolder();
  ASSERT_EQ(f.prompts.messages.size(), 1);
  EXPECT_EQ(f.prompts.messages[0], kCouldNotCreateFolder + "\n" + f.pictures + "\nPermission denied");
}

}  // namespace
}  // namespace lvx
