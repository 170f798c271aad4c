// Rename, new folder, copy to clipboard, build thumbnail, properties and the
// folder tree's context menu.

#include "browser_fixture.h"
#include "platform/settings/settings_keys.h"

#include "support/scoped_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace lvx {
namespace {

using test::BrowserFixture;
using test::pictureSize;

TEST(Rename, MovesThePictureItsRecordAndItsCell) {
  BrowserFixture f;
  const QString a = f.addPicture("a.png", 80, 60);
  const QString c = f.addPicture("c.png", 80, 60);
  f.select(f.pictures);
  const QString oldThumb = f.record(a)->Filestore;
  const qint64 total = QFileInfo(a).size() + QFileInfo(c).size();
  f.selectCell(0);
  f.renameDialog.answer = "d.png";

  f.commands.rename();

  EXPECT_EQ(f.renameDialog.label, "Current Dir: " + f.pictures);
  EXPECT_EQ(f.renameDialog.from, "a.png");
  const QString d = f.pictures + "d.png";
  EXPECT_FALSE(QFile::exists(a));
  EXPECT_TRUE(QFile::exists(d));
  EXPECT_FALSE(f.record(a));
  ASSERT_TRUE(f.record(d));
  EXPECT_TRUE(QFile::exists(f.record(d)->Filestore));
  EXPECT_FALSE(QFile::exists(oldThumb));  // the old record's thumbnail goes with it
  EXPECT_EQ(f.recordCount(), 2);
  EXPECT_EQ(f.folderFiles(), QStringList({c, d}));
  EXPECT_EQ(f.grid.imageCount(), 2);
  EXPECT_EQ(f.grid.cells[1], f.record(d)->Filestore);
  EXPECT_EQ(f.fileList.count(), 2);
  EXPECT_EQ(f.status.panelText(1), "2 Files");
  EXPECT_EQ(f.status.panelText(2), megabytesText(total));
}

TEST(Rename, RefusalsChangeNothing) {
  struct Case {
    std::optional<QString> to;
    const char* message;  // nullptr: no message
  } cases[] = {
      {std::nullopt, nullptr},  // Cancel, Escape or the close button
      {"b.png", "Target FileName already exists\nCannot create file"},
      {"", "Could not create file, Unknown error."},
      {"../x.png", "Could not create file, Unknown error."},
      {"sub/x.png", "Could not create file, Unknown error."},
      {".", "Could not create file, Unknown error."},
      {"..", "Could not create file, Unknown error."},
      {"a.png", "Target FileName already exists\nCannot create file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to.value_or("<cancel>").toStdString());
    BrowserFixture f;
    const QString a = f.addPicture("a.png", 80, 60);
    const QString b = f.addPicture("b.png", 80, 60);
    f.sandbox.mkdir("pics/sub");
    f.select(f.pictures);
    f.selectCell(0);
    f.renameDialog.answer = c.to;
    f.commands.rename();
    EXPECT_EQ(f.prompts.messages, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList{});
    EXPECT_TRUE(QFile::exists(a));
    EXPECT_TRUE(QFile::exists(b));
    EXPECT_EQ(QDir(f.pictures).entryList(QDir::Files).size(), 2);
    EXPECT_EQ(f.folderFiles(), QStringList({a, b}));
    EXPECT_EQ(f.recordCount(), 2);
  }
}

TEST(Rename, NeverReplacesAFileThatAppearsMeanwhile) {
  test::Sandbox box;
  const QString from = box.write("a.jpg", "picture");
  const QString to = box.write("b.jpg", "other");
  EXPECT_FALSE(renameNoReplace(from, to));
  EXPECT_EQ(errno, EEXIST);
  QFile f(to);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), "other");
  EXPECT_TRUE(renameNoReplace(from, box.file("c.jpg")));
  EXPECT_FALSE(QFile::exists(from));
}

TEST(NewFolder, AsksTheTreeForAFolderUnderTheSelectedOne) {
  BrowserFixture f;
  f.commands.newFolder();  // nothing selected
  EXPECT_TRUE(f.tree.created.isEmpty());
  f.select(f.pictures);
  f.commands.newFolder();
  EXPECT_EQ(f.tree.created, QStringList({f.pictures + "||1"}));
}

TEST(CopyToClipboard, PutsTheFullSizePictureThereEvenRightAfterALoad) {
  BrowserFixture f;
  f.addPicture("big.jpg", 1600, 1200);
  f.select(f.pictures);
  ASSERT_EQ(f.work.jpegScale(), image::JpegScale::Quarter);
  f.commands.copyToClipboard();  // no selection
  EXPECT_TRUE(f.clipboard.img.isNull());
  f.selectCell(0);
  f.commands.copyToClipboard();
  EXPECT_EQ(f.clipboard.img.size(), QSize(1600, 1200));
}

TEST(BuildThumbnail, RebuildsTheSelectedThumbnailAtTheCurrentWidth) {
  BrowserFixture f;
  const QString a = f.addPicture("a.png", 400, 200);
  f.select(f.pictures);
  f.commands.buildThumbnail();  // no selection: nothing
  EXPECT_EQ(pictureSize(f.record(a)->Filestore), QSize(100, 50));
  settings::write(f.settings, settings::keys::ThumbNailWidth, 140);
  f.selectCell(0);
  f.commands.buildThumbnail();
  EXPECT_EQ(pictureSize(f.record(a)->Filestore), QSize(140, 70));
  EXPECT_EQ(f.grid.imageCount(), 1);
  EXPECT_EQ(f.recordCount(), 1);
}

TEST(TreeContextMenu, OpenAndRenameAreLeftToTheTreeNewFolderIsMadeInTheFolderClicked) {
  BrowserFixture f;
  const QString other = f.pictures + "other/";
  f.select(f.pictures);
  struct Case {
    const char* verb;
    bool execute;      // the tree carries it out afterwards
    QStringList made;  // folders asked of the tree: "parent|name|edit"
  };
  const Case cases[] = {
      {"open", true, {}},
      {"rename", true, {}},
      {"newfolder", false, {other + "||1"}},
      // Not moved to the trash without a Yes (the answer here is Cancel).
      {"trash", false, {}},
      // What the menu does not offer is never run.
      {"delete", false, {}},
      {"properties", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.verb);
    f.tree.created.clear();
    bool execute = true;
    f.commands.treeContextMenuSelect(c.verb, other, execute);
    EXPECT_EQ(execute, c.execute);
    EXPECT_EQ(f.tree.created, c.made);
    EXPECT_TRUE(f.prompts.messages.isEmpty());  // no box with a verb in it
  }
  EXPECT_EQ(f.prompts.questions, QStringList({kTrashFolderQuestion.arg("other")}));
  // A folder that cannot be made is reported, as File > New Folder does.
  f.tree.createError = "Permission denied";
  bool execute = true;
  f.commands.treeContextMenuSelect("newfolder", other, execute);
  ASSERT_EQ(f.prompts.messages.size(), 1);
  EXPECT_TRUE(f.prompts.messages[0].contains("Permission denied"));
  f.commands.properties();
  EXPECT_EQ(f.propertiesDialog.shown, 1);
}

// Move to Trash on a folder: after a Yes the folder and what it holds are in
// the desktop's trash; when it held the folder shown, its parent is shown.
TEST(TreeContextMenu, MoveToTrashPutsTheFolderInTheTrashAndShowsItsParentWhenItHeldTheShownOne) {
  BrowserFixture f;
  const QString home = f.sandbox.mkdir("home");
  test::ScopedEnv env;
  env.set("HOME", home.toUtf8()).set("XDG_DATA_HOME", (home + "data").toUtf8());
  const QString trip = f.pictures + "trip/";
  const QString day = f.sandbox.mkdir(QStringLiteral("pics/trip/day1"));
  f.sandbox.write("pics/trip/day1/a.png", test::encodeWithQt(test::makePicture(20, 20), "png"));
  f.select(day);
  f.prompts.answer = IPrompts::Answer::Yes;
  bool execute = true;
  f.commands.treeContextMenuSelect("trash", trip, execute);
  EXPECT_FALSE(execute);
  EXPECT_EQ(f.prompts.questions, QStringList({kTrashFolderQuestion.arg("trip")}));
  EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('\n').toStdString();
  EXPECT_FALSE(QDir(trip).exists());
  EXPECT_TRUE(QFile::exists(home + "data/Trash/files/trip/day1/a.png"));
  EXPECT_TRUE(QFile::exists(home + "data/Trash/info/trip.trashinfo"));
  EXPECT_EQ(f.tree.selected, f.pictures);  // the parent of the folder that went
}

}  // namespace
}  // namespace lvx
