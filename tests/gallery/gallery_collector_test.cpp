// Collecting a gallery's pictures: which entries the search handler keeps.

#include "gallery/gallery_collector.h"

#include "support/fakes.h"
#include "support/qstring_printer.h"
#include "support/sandbox.h"

#include <gtest/gtest.h>

namespace lvx::gallery {
namespace {

TEST(GalleryCollector, KeepsPicturesByExtensionAndLeavesOutBackgroundCopies) {
  struct Row {
    const char* name;
    bool kept;
  };
  const Row table[] = {
      {"a.jpg", true},         {"B.JPEG", true},        {"c.Bmp", true},          {"d.gif", true},
      {"e.TIF", true},         {"f.pcx", true},         {"g.png", true},          {"h.wmf", true},
      {"i.EMF", true},         {"j.tiff", true},        {"k.ico", true},         {"notes.txt", false},
      {"noextension", false},  {"jpg", false},          {"background_blue.gif", false},
      {"my background_x.png", false},                  {"Background_blue.gif", true},
      {"background_", false},  {"x.background_.png", false}, {"thmb_a.gif", true},
      {"l.jpe", true},         {"m.tga", true},         {"n.ppm", true},          {"o.webp", true},
      {"p.PGM", true},         {"q.pbm", true},         {"r.cur", true},          {"s.vst", false},
  };
  for (const Row& r : table) {
    SCOPED_TRACE(r.name);
    // The table shows the rule: a name is kept when its extension, in any letter case, is one of
    // the listed picture types, and it holds no lowercase "background_" anywhere. So "my
    // background_x.png" and "x.background_.png" are dropped, while "Background_blue.gif" stays. A
    // bare "jpg" has no extension and is dropped.
    EXPECT_EQ(GalleryCollector::isGalleryPicture(QString::fromUtf8(r.name)), r.kept);
  }
}

TEST(GalleryCollector, FillsTheListInSearchOrderWithoutFoldersAndKeepsWhatCameBefore) {
  test::Sandbox box;
  test::ScriptedPump pump;
  ProcessLists lists;
  lists.create();
  FileSearch search(pump);
  GalleryCollector collector(search, lists);
  box.write(QStringLiteral("src/b.png"), "x");
  box.write(QStringLiteral("src/a.jpg"), "x");
  box.write(QStringLiteral("src/background_blue.gif"), "x");
  box.write(QStringLiteral("src/notes.txt"), "x");
  box.write(QStringLiteral("src/Album.jpg/inside.gif"), "x");  // a folder named like a picture
  box.write(QStringLiteral("src/sub/c.gif"), "x");
  box.write(QStringLiteral("src/.hidden.png"), "x");  // hidden files are pictures too
  lists.GalleryList->append(QStringLiteral("left from before"));

  const QString src = box.path() + QStringLiteral("src/");
  // Five pictures are found: notes.txt and the background copy are dropped, and the folder
  // "Album.jpg" is searched rather than taken. A folder's files come before its subfolders, and
  // ".hidden.png" sorts first by name.
  EXPECT_EQ(collector.collect(src), 5);
  EXPECT_EQ(*lists.GalleryList, QStringList({src + ".hidden.png", src + "a.jpg", src + "b.png", src + "Album.jpg/inside.gif",
                                             src + "sub/c.gif"}));

  // An entry outside the folder searched (a search text cut short) is not taken.
  SearchRecord info;
  info.name = QStringLiteral("z.jpg");
  // This entry is fed straight to the handler with the sandbox root, the parent of the folder
  // searched, so it is not appended and the count stays at 5.
  collector.FSearch3FileFind(box.path(), info);
  EXPECT_EQ(lists.GalleryList->size(), 5);
}

TEST(GalleryCollector, ReleasedListsStopTheSearch) {
  test::Sandbox box;
  test::ScriptedPump pump;
  ProcessLists lists;
  lists.create();
  FileSearch search(pump);
  GalleryCollector collector(search, lists);
  for (int i = 0; i < 5; ++i) box.write(QStringLiteral("p%1.jpg").arg(i), "x");
  // The lists are released at the second pump call. The search must then return 0 and stop within
  // at most three calls.
  pump.at(2, [&] { lists.release(); });  // the main window closes during the search
  EXPECT_EQ(collector.collect(box.path()), 0);
  EXPECT_FALSE(lists.alive());
  EXPECT_LE(pump.calls(), 3);
}

}  // namespace
}  // namespace lvx::gallery
