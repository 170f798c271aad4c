// What the grid shows has one owner: cells, FolderFiles, the file list, the
// totals and the selection move together, and the frame follows its picture.

#include "catalog/shown_folder.h"

#include "support/fakes.h"
#include "support/qstring_printer.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

namespace lvx {
namespace {

struct Shown {
  Shown() : shown(state, lists, fileList, grid, status) {
    lists.create();
    for (const char* name : {"b.jpg", "d.jpg", "f.jpg"}) box.write(QString::fromLatin1(name), "12345");
    folder = box.path();
    shown.reset(folder);
    shown.countFiles();
    for (const char* name : {"b.jpg", "d.jpg", "f.jpg"}) {
      shown.add(folder + name, folder + "thumb-" + name);
      shown.addBytes(1000);
    }
  }
  QString p(const char* name) const { return folder + name; }
  QStringList names() const {
    QStringList out;
    for (const QString& f : *lists.FolderFiles) out << f.mid(folder.size());
    return out;
  }
  QStringList listed() const {
    QStringList out;
    for (const ListedFile& f : fileList.items) out << f.name;
    return out;
  }

  test::Sandbox box;
  QString folder;
  MainState state;
  ProcessLists lists;
  FileListBox fileList;
  test::FakeThumbGrid grid;
  test::FakeStatusBar status;
  ShownFolder shown;
};

TEST(ShownFolder, InsertAndRemoveKeepCellsListsAndTotalsTogether) {
  Shown s;
  s.shown.insertSorted(s.p("c.jpg"), "thumb-c", 500);
  EXPECT_EQ(s.names(), QStringList({"b.jpg", "c.jpg", "d.jpg", "f.jpg"}));
  EXPECT_EQ(s.grid.cells, std::vector<QString>({s.p("thumb-b.jpg"), "thumb-c", s.p("thumb-d.jpg"),
                                                s.p("thumb-f.jpg")}));
  EXPECT_EQ(s.listed(), QStringList({"b.jpg", "c.jpg", "d.jpg", "f.jpg"}));
  EXPECT_EQ(s.lists.FolderFileCount, 4);
  EXPECT_EQ(s.status.panelText(1), "4 Files");
  EXPECT_EQ(s.state.FolderBytes, 3500);

  EXPECT_TRUE(s.shown.remove(s.p("b.jpg"), 1000));
  EXPECT_EQ(s.names(), QStringList({"c.jpg", "d.jpg", "f.jpg"}));
  EXPECT_EQ(s.listed(), QStringList({"c.jpg", "d.jpg", "f.jpg"}));
  EXPECT_EQ(s.grid.imageCount(), 3);
  EXPECT_EQ(s.status.panelText(1), "3 Files");
  EXPECT_EQ(s.status.panelText(2), megabytesText(2500));
  // A picture listed without a cell leaves the count all the same.
  s.fileList.add("g.jpg");
  EXPECT_FALSE(s.shown.remove(s.p("g.jpg"), 0));
  EXPECT_EQ(s.lists.FolderFileCount, 3);
}

TEST(ShownFolder, TheFrameFollowsItsPicture) {
  struct Case {
    const char* framed;
    const char* action;  // "+name" insert, "-name" remove, "=name" replace
    const char* framedAfter;
  } cases[] = {
      {"f.jpg", "+a.jpg", "f.jpg"},  // insert before: the frame moves with f
      {"b.jpg", "+z.jpg", "b.jpg"},  // insert after
      {"f.jpg", "=f.jpg", "f.jpg"},  // rebuilt thumbnail of the last cell
      {"f.jpg", "-b.jpg", "f.jpg"},  // remove before
      {"d.jpg", "-d.jpg", "f.jpg"},  // remove the framed one: the next picture
      {"f.jpg", "-f.jpg", "d.jpg"},  // remove the framed last one: the new last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.framed) + " " + c.action);
    Shown s;
    ASSERT_TRUE(s.shown.select(s.p(c.framed)));
    const QString name = QString::fromLatin1(c.action + 1);
    switch (c.action[0]) {
      case '+': s.shown.insertSorted(s.folder + name, "t", 1); break;
      case '-': s.shown.remove(s.folder + name, 1); break;
      default: ASSERT_TRUE(s.shown.replace(s.folder + name, "t2", 1000, 1200));
    }
    EXPECT_EQ(s.shown.selectedPath(), s.p(c.framedAfter));
  }
}

TEST(ShownFolder, ReplaceFollowsALetterCaseChangeOnDisk) {
  Shown s;
  EXPECT_TRUE(s.shown.replace(s.p("D.JPG"), "t", 1000, 1500));
  EXPECT_EQ(s.names(), QStringList({"b.jpg", "D.JPG", "f.jpg"}));
  EXPECT_EQ(s.listed(), QStringList({"b.jpg", "D.JPG", "f.jpg"}));
  EXPECT_EQ(s.grid.cells[1], "t");
  EXPECT_EQ(s.state.FolderBytes, 3500);
  EXPECT_FALSE(s.shown.replace(s.p("x.jpg"), "t", 0, 0));
}

TEST(ShownFolder, HoldsOnlyPicturesDirectlyInTheFolderWithTheirCase) {
  Shown s;
  EXPECT_TRUE(s.shown.holds(s.p("new.png")));
  EXPECT_FALSE(s.shown.holds(s.p("sub/new.png")));
  EXPECT_FALSE(s.shown.holds(s.folder.toUpper() + "new.png"));
  EXPECT_FALSE(s.shown.holds(s.folder));
}

}  // namespace
}  // namespace lvx
