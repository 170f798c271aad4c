// The data folder: a portable copy keeps its data beside itself, an
// installed one or one in a folder it cannot write keeps it in
// $XDG_DATA_HOME/lumivex/; the help copy follows the shipped help file.

#include "platform/data_folder.h"

#include "support/qstring_printer.h"
#include "support/sandbox.h"
#include "support/scoped_env.h"
#include "support/unprivileged.h"

#include <QFile>
#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

namespace lvx {
namespace {

// An unreadable file yields the marker "<missing>" instead of empty bytes, so a missing copy can
// never compare equal to expected content.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// XDG_DATA_HOME counts only when it is set, non-empty and absolute; it then gets one trailing
// slash and doubled slashes collapsed. In every other case the result is $HOME/.local/share/.
TEST(DataFolder, XdgDataHomeFallsBackToTheHomeFolderWhenUnsetEmptyOrRelative) {
  test::Sandbox box;
  struct Case {
    std::optional<QByteArray> xdg;
    QString expected;
  } cases[] = {
      {box.file("xdg").toUtf8(), box.file("xdg/")},
      {box.file("xdg//deeper/").toUtf8(), box.file("xdg/deeper/")},
      {std::nullopt, box.file("home/.local/share/")},
      {QByteArray(""), box.file("home/.local/share/")},
      {QByteArray("relative/data"), box.file("home/.local/share/")},
  };
  for (const Case& c : cases) {
    // A case without a value is labelled "unset" in the failure trace.
    SCOPED_TRACE(c.xdg ? c.xdg->constData() : "unset");
    test::ScopedEnv env;
    env.set("HOME", box.file("home").toUtf8()).set("XDG_DATA_HOME", c.xdg);
    EXPECT_EQ(xdgDataHome(), c.expected);
  }
}

// A writable folder that is not an installed layout is its own data folder. Preparing it must
// create nothing under XDG_DATA_HOME.
TEST(DataFolder, AWritablePortableCopyKeepsItsDataBesideItself) {
  test::Sandbox box;
  const QString program = box.mkdir("portable");
  test::ScopedEnv env;
  env.set("XDG_DATA_HOME", box.file("xdg").toUtf8());
  EXPECT_EQ(dataFolder(program), program);
  QString error;
  EXPECT_TRUE(prepareDataFolder(program, program, &error)) << error.toStdString();
  EXPECT_FALSE(folderExists(box.file("xdg/lumivex/")));  // nothing made elsewhere
}

TEST(DataFolder, AProgramFolderThatCannotBeWrittenGivesTheXdgFolder) {
  test::Sandbox box;
  const QString readOnly = box.mkdir("readonly");
  const QString shared = box.mkdir("shared");
  const QString xdg = box.mkdir("xdg");
  // Every sandbox folder is first made 0755 and every file 0644. Then the read-only folder gets
  // 0555, so no one may write it. The shared folder and the XDG folder get 0777, so the other user
  // can write there.
  test::chmodTree(box.path(), 0755, 0644);
  ::chmod(QFile::encodeName(readOnly).constData(), 0555);
  ::chmod(QFile::encodeName(shared).constData(), 0777);
  ::chmod(QFile::encodeName(xdg).constData(), 0777);
  test::ScopedEnv env;
  env.set("XDG_DATA_HOME", xdg.toUtf8());
  // The checks run as a user without root's power to write past permission bits. The read-only
  // folder and the missing gone/ folder both give the program's subfolder of the XDG folder; the
  // world-writable folder is kept.
  EXPECT_TRUE(test::runUnprivileged([&] {
    EXPECT_EQ(dataFolder(readOnly), xdg + "lumivex/");
    EXPECT_EQ(dataFolder(box.file("gone/")), xdg + "lumivex/");
    EXPECT_EQ(dataFolder(shared), shared);  // the same user may write this one
  }));
}

// With a usr/bin folder whose siblings share/ and libexec/ hold the help and the helper, the
// folder counts as installed. Its data then goes to the XDG folder even though bin is writable,
// and the help and helper are found in those sibling folders.
TEST(DataFolder, AnInstalledProgramKeepsItsDataInTheXdgFolderEvenWhereItCouldWrite) {
  test::Sandbox box;
  const QString bin = box.mkdir("usr/bin");
  box.write("usr/share/lumivex/lumivex.hlp", "help");
  box.write("usr/libexec/lumivex/lumivex-metafile", "helper");
  test::ScopedEnv env;
  env.set("XDG_DATA_HOME", box.file("xdg").toUtf8());
  EXPECT_TRUE(folderWritable(bin));
  EXPECT_TRUE(isInstalledProgram(bin));
  EXPECT_EQ(dataFolder(bin), box.file("xdg/lumivex/"));
  EXPECT_EQ(shippedHelpFile(bin), box.file("usr/share/lumivex/lumivex.hlp"));
  EXPECT_EQ(helperProgram("lumivex-metafile", bin), box.file("usr/libexec/lumivex/lumivex-metafile"));

  // A portable copy finds both beside itself.
  const QString portable = box.mkdir("portable");
  // A portable copy holds the help file and the helper directly in its own folder.
  box.write("portable/lumivex.hlp", "help");
  box.write("portable/lumivex-metafile", "helper");
  EXPECT_FALSE(isInstalledProgram(portable));
  EXPECT_EQ(shippedHelpFile(portable), portable + "lumivex.hlp");
  EXPECT_EQ(helperProgram("lumivex-metafile", portable), portable + "lumivex-metafile");
}

// The first prepare creates the data folder together with its missing parents (deep/) and copies
// in the shipped help.
TEST(DataFolder, PreparingTheXdgFolderMakesItAndKeepsTheHelpCopyUpToDate) {
  test::Sandbox box;
  const QString bin = box.mkdir("usr/bin");
  const QString help = box.write("usr/share/lumivex/lumivex.hlp", "help, first edition");
  const QString data = box.file("xdg/deep/lumivex/");
  QString error;

  ASSERT_TRUE(prepareDataFolder(data, bin, &error)) << error.toStdString();
  EXPECT_EQ(readAll(data + "lumivex.hlp"), "help, first edition");

  // An upgrade ships new help: the copy follows; the catalog beside it stays.
  box.write("xdg/deep/lumivex/Lumivex.dat", "catalog");
  // The help is replaced by a new file with new text. The next prepare must overwrite the copy and
  // leave the catalog beside it untouched.
  QFile::remove(help);
  box.write("usr/share/lumivex/lumivex.hlp", "help, second edition");
  ASSERT_TRUE(prepareDataFolder(data, bin, &error)) << error.toStdString();
  EXPECT_EQ(readAll(data + "lumivex.hlp"), "help, second edition");
  EXPECT_EQ(readAll(data + "Lumivex.dat"), "catalog");

  // A data folder that cannot be made is reported.
  box.write("blocked", "a file where the folder would go");
  EXPECT_FALSE(prepareDataFolder(box.file("blocked/lumivex/"), bin, &error));
  EXPECT_TRUE(error.contains(box.file("blocked/lumivex/"))) << error.toStdString();
}

}  // namespace
}  // namespace lvx
