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
  Shown() : shown(state.load, lists, fileList, grid, status) {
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
  EXPECT_EQ(s.state.load.FolderBytes, 3500);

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
  EXPECT_EQ(s.state.load.FolderBytes, 3500);
  EXPECT_FALSE(s.shown.replace(s.p("x.jpg"), "t", 0, 0));
}

TEST(ShownFolder, HoldsOnlyPicturesDirectlyInTheFolderWithTheirCase) {
  Shown s;
  EXPECT_TRUE(s.shown.holds(s.p("new.png")));
  EXPECT_FALSE(s.shown.holds(s.p("sub/new.png")));
  EXPECT_FALSE(s.shown.holds(s.folder.toUpper() + "new.png"));
  EXPECT_FALSE(s.shown.holds(s.folder));
}

// Pictures b, d, f with sizes 3, 1, 2 and last writes 20, 30, 10.
struct Sorted : Shown {
  Sorted() {
    const std::int64_t sizes[] = {3, 1, 2}, times[] = {20, 30, 10};
    shown.reset(folder);
    int i = 0;
    for (const char* name : {"b.jpg", "d.jpg", "f.jpg"}) {
      PictureFacts facts;
      facts.size = sizes[i];
      facts.mtime = times[i];
      facts.takenKnown = true;
      shown.add(folder + name, folder + "thumb-" + name, facts);
      ++i;
    }
  }
};

TEST(ShownFolder, ASortReordersCellsAndListsWithoutReadingAndTheFrameFollows) {
  Sorted s;
  int reads = 0;
  s.shown.readTaken = [&](const QString&) {
    ++reads;
    return std::optional<std::int64_t>();
  };
  ASSERT_TRUE(s.shown.select(s.p("f.jpg")));
  const struct {
    PictureOrder order;
    QStringList expected;
  } cases[] = {
      {{SortKey::Size, false}, {"d.jpg", "f.jpg", "b.jpg"}},
      {{SortKey::Size, true}, {"b.jpg", "f.jpg", "d.jpg"}},
      {{SortKey::Modified, false}, {"f.jpg", "b.jpg", "d.jpg"}},
      {{SortKey::DateTaken, false}, {"f.jpg", "b.jpg", "d.jpg"}},  // no dates: the last writes
      {{SortKey::Name, true}, {"f.jpg", "d.jpg", "b.jpg"}},
      {{SortKey::Name, false}, {"b.jpg", "d.jpg", "f.jpg"}},
  };
  for (const auto& c : cases) {
    s.shown.setOrder(c.order);
    EXPECT_EQ(s.names(), c.expected);
    QStringList cells;
    for (const QString& cell : s.grid.cells) cells << cell.mid(s.folder.size() + 6);
    EXPECT_EQ(cells, c.expected);  // each cell shows its own picture's thumbnail
    EXPECT_EQ(s.shown.selectedPath(), s.p("f.jpg"));
    for (const QString& name : c.expected) EXPECT_EQ(s.shown.indexOf(s.folder + name), c.expected.indexOf(name));
  }
  EXPECT_EQ(reads, 0);  // every date taken was known already
}

TEST(ShownFolder, UnderAnOrderNewPicturesGoToTheirPlace) {
  Sorted s;
  s.shown.setOrder({SortKey::Size, false});
  s.box.write("c.jpg", "12");  // 2 bytes: between d (1) and f (2 by its name)
  s.shown.insertSorted(s.p("c.jpg"), "thumb-c", 2);
  EXPECT_EQ(s.names(), QStringList({"d.jpg", "c.jpg", "f.jpg", "b.jpg"}));
  EXPECT_EQ(s.shown.indexOf(s.p("c.jpg")), 1);
  // Rewritten larger, it moves to its new place; the frame stays with it.
  ASSERT_TRUE(s.shown.select(s.p("c.jpg")));
  s.box.write("c.jpg", "1234567");
  EXPECT_TRUE(s.shown.replace(s.p("c.jpg"), "thumb-c2", 2, 7));
  EXPECT_EQ(s.names(), QStringList({"d.jpg", "f.jpg", "b.jpg", "c.jpg"}));
  EXPECT_EQ(s.shown.selectedPath(), s.p("c.jpg"));
  EXPECT_EQ(s.grid.cells[3], "thumb-c2");
}

TEST(ShownFolder, DatesTakenUnknownToTheCatalogAreReadOnceWhenTheOrderNeedsThem) {
  Sorted s;
  QStringList read;
  s.shown.readTaken = [&](const QString& path) {
    read << path;
    return std::optional<std::int64_t>(path.endsWith("b.jpg") ? 5 : 50);
  };
  PictureFacts old;  // a record of an older version: no date taken kept
  old.mtime = 1;
  s.shown.add(s.p("a.jpg"), "thumb-a", old);
  EXPECT_TRUE(read.isEmpty());  // not needed by the name order
  s.shown.setOrder({SortKey::DateTaken, false});
  EXPECT_EQ(read, QStringList({s.p("a.jpg")}));
  EXPECT_EQ(s.names(), QStringList({"f.jpg", "b.jpg", "d.jpg", "a.jpg"}));
  s.shown.setOrder({SortKey::Size, false});
  s.shown.setOrder({SortKey::DateTaken, false});
  EXPECT_EQ(read.size(), 1);
}

TEST(ShownFolder, ComingBackToAFolderFramesItsPictureAndScrollsWhereItWas) {
  Shown s;
  int framedAgain = 0;
  s.shown.framedAgain = [&] { ++framedAgain; };
  ASSERT_TRUE(s.shown.select(s.p("d.jpg")));
  s.grid.top = 2;
  s.grid.topOffset = 7;
  const QString elsewhere = s.box.mkdir("elsewhere");
  s.shown.reset(elsewhere);
  EXPECT_EQ(s.grid.selected, -1);
  s.shown.reset(s.folder);  // back: the cells come again one by one
  s.grid.top = 0;
  s.shown.add(s.p("b.jpg"), "t");
  EXPECT_EQ(s.grid.selected, -1);
  s.shown.add(s.p("d.jpg"), "t");
  EXPECT_EQ(s.shown.selectedPath(), s.p("d.jpg"));
  EXPECT_EQ(framedAgain, 1);
  EXPECT_EQ(s.grid.scrolls, 0);
  s.shown.add(s.p("f.jpg"), "t");
  EXPECT_EQ(s.grid.top, 2);
  EXPECT_EQ(s.grid.topOffset, 7);
  EXPECT_EQ(s.grid.scrolls, 1);

  // The user's own frame made before the picture came back wins.
  s.shown.reset(elsewhere);
  s.shown.reset(s.folder);
  s.shown.add(s.p("b.jpg"), "t");
  ASSERT_TRUE(s.shown.select(s.p("b.jpg")));
  s.shown.add(s.p("d.jpg"), "t");
  EXPECT_EQ(s.shown.selectedPath(), s.p("b.jpg"));
}

}  // namespace
}  // namespace lvx
