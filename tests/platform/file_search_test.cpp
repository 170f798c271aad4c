/*
 * Checks FileSearch, which walks a folder once for each semicolon-separated pattern of its search
 * file. It reports each matching entry through OnFileFind and ends each Start with one OnFinish
 * call. The ScriptedPump counts the message-serving calls made during the walk and can run an
 * action at a chosen call; this is how Stop is triggered mid-walk. The fixture fills a sandbox
 * with pictures in mixed letter case, nested subfolders and a folder named like a picture. The
 * tests cover order, duplicate reports, matching rules, stopping, links, unreadable folders and
 * the length cap on the search file.
 */
#include "platform/file_search.h"

#include "support/fakes.h"
#include "support/qstring_printer.h"
#include "support/sandbox.h"

#include <QFile>
#include <gtest/gtest.h>

#include <map>
#include <unistd.h>

namespace lvx {
namespace {

using test::Sandbox;
using test::ScriptedPump;

// Runs a search and returns what it reported, relative to the sandbox.
struct Recorder {
  // Each report becomes a path relative to the root: the reported folder is joined to the name and
  // the root's length is cut off the front, so root/sub/ plus z.jpg gives sub/z.jpg. Folders gain
  // a trailing slash so they can be told from files.
  explicit Recorder(FileSearch& s, const QString& root) {
    s.OnFileFind = [this, root](const QString& fullpath, const SearchRecord& info) {
      found << (fullpath + info.name).mid(root.size()) + (info.isFolder ? QStringLiteral("/") : QString());
    };
    // Counting finishes lets each test check that OnFinish fires exactly once per Start, whether
    // the walk completes or is stopped.
    s.OnFinish = [this] { ++finishes; };
  }
  QStringList found;
  int finishes = 0;
};

class FileSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    box.write(QStringLiteral("b.JPG"), "x");
    box.write(QStringLiteral("a.jpg"), "x");
    box.write(QStringLiteral("C.png"), "x");
    box.write(QStringLiteral("notes.txt"), "x");
    box.write(QStringLiteral("sub/z.jpg"), "x");
    box.write(QStringLiteral("sub/deeper/y.png"), "x");
    box.write(QStringLiteral("Album.jpg/inside.jpg"), "x");  // a folder named like a picture
  }
  Sandbox box;
  ScriptedPump pump;
};

TEST_F(FileSearchTest, WalksEachPatternDepthFirstInNameOrder) {
  FileSearch search(pump);
  Recorder rec(search, box.path());
  search.setSearchFile(box.path() + QStringLiteral("*.jpg;*.png"));
  search.Start();
  // Per pattern: the folder's matches (a matching folder too), then its
  // subfolders in case-insensitive order.
  EXPECT_EQ(rec.found, QStringList({"a.jpg", "Album.jpg/", "b.JPG", "Album.jpg/inside.jpg", "sub/z.jpg",
                                    "C.png", "sub/deeper/y.png"}));
  EXPECT_EQ(rec.finishes, 1);
  // FilesFound counts every report, the matching folder Album.jpg included, which makes seven.
  EXPECT_EQ(search.FilesFound, 7);
  // Messages are served after every entry, matching or not.
  EXPECT_GE(pump.calls(), 2 * 9);
}

// Patterns are walked in turn, so a.* reports a.jpg first and *.JPG then reports it again, along
// with Album.jpg/ and b.JPG, because case is ignored. With RecurseSubFolders off, nothing inside a
// subfolder is reached.
TEST_F(FileSearchTest, NameMatchingTwoPatternsIsReportedTwice) {
  FileSearch search(pump);
  Recorder rec(search, box.path());
  search.setSearchFile(box.path() + QStringLiteral("a.*;*.JPG"));
  search.RecurseSubFolders = false;
  search.Start();
  EXPECT_EQ(rec.found, QStringList({"a.jpg", "a.jpg", "Album.jpg/", "b.JPG"}));
}

TEST_F(FileSearchTest, StarDotStarMatchesNamesWithoutADot) {
  box.write(QStringLiteral("README"), "x");
  EXPECT_TRUE(FileSearch::matches(QStringLiteral("*.*"), QStringLiteral("README")));
  EXPECT_TRUE(FileSearch::matches(QStringLiteral("*.jpeg"), QStringLiteral("X.JPEG")));
  EXPECT_FALSE(FileSearch::matches(QStringLiteral("*.jpg"), QStringLiteral("x.jpeg")));
  EXPECT_FALSE(FileSearch::matches(QStringLiteral("*.jpg"), QStringLiteral("x.jpg.txt")));
}

TEST_F(FileSearchTest, StopEndsTheWalkPromptlyAndStillFinishes) {
  FileSearch search(pump);
  Recorder rec(search, box.path());
  search.setSearchFile(box.path() + QStringLiteral("*.jpg;*.png"));
  // Stop is set at the second message-serving call. By then a.jpg and Album.jpg/ have been
  // reported, and nothing after them is.
  pump.at(2, [&] { search.Stop = true; });
  search.Start();
  EXPECT_EQ(rec.found, QStringList({"a.jpg", "Album.jpg/"}));
  EXPECT_EQ(rec.finishes, 1);
  // The next start clears the stop switch.
  rec.found.clear();
  // The same search object runs a full walk again, which shows that Start clears Stop.
  search.Start();
  EXPECT_EQ(rec.found.size(), 7);
}

// sub/loop points back to the root, and locked has mode 0. The walk must still finish, report
// a.jpg only once and call OnFinish once.
TEST_F(FileSearchTest, SymlinkLoopAndUnreadableFolderDoNotHangOrAbort) {
  ASSERT_EQ(::symlink(QFile::encodeName(box.path()).constData(),
                      QFile::encodeName(box.file(QStringLiteral("sub/loop"))).constData()),
            0);
  const QString locked = box.mkdir(QStringLiteral("locked"));
  box.write(QStringLiteral("locked/hidden.jpg"), "x");
  ::chmod(QFile::encodeName(locked).constData(), 0);
  FileSearch search(pump);
  Recorder rec(search, box.path());
  search.setSearchFile(box.path() + QStringLiteral("*.jpg"));
  search.Start();
  ::chmod(QFile::encodeName(locked).constData(), 0755);
  // Every real picture once; the loop back to the root is not walked again.
  EXPECT_TRUE(rec.found.contains(QStringLiteral("sub/z.jpg")));
  EXPECT_EQ(rec.found.count(QStringLiteral("a.jpg")), 1);
  // Root can read a folder of mode 0, so the check that the locked picture stays unseen runs only
  // for other users.
  if (::geteuid() != 0) {
    EXPECT_FALSE(rec.found.contains(QStringLiteral("locked/hidden.jpg")));
  }
  EXPECT_EQ(rec.finishes, 1);
}

// Each report carries the entry's size, kind and modification time. A link is described by its
// target, so linked.jpg, which points at sub, is a folder just as Album.jpg is.
TEST_F(FileSearchTest, ReportsSizeAndKindOfEachMatchThroughLinksToo) {
  box.write(QStringLiteral("big.jpg"), QByteArray(1234, 'x'));
  ASSERT_EQ(::symlink(QFile::encodeName(box.path() + QStringLiteral("sub")).constData(),
                      QFile::encodeName(box.file(QStringLiteral("linked.jpg"))).constData()),
            0);
  FileSearch search(pump);
  std::map<QString, SearchRecord> seen;
  search.OnFileFind = [&](const QString&, const SearchRecord& info) { seen[info.name] = info; };
  search.setSearchFile(box.path() + QStringLiteral("*.jpg"));
  search.RecurseSubFolders = false;
  search.Start();
  ASSERT_EQ(seen.count(QStringLiteral("big.jpg")), 1u);
  EXPECT_EQ(seen[QStringLiteral("big.jpg")].size, 1234);
  EXPECT_FALSE(seen[QStringLiteral("big.jpg")].isFolder);
  EXPECT_GT(seen[QStringLiteral("big.jpg")].mtime, 0);
  // A link to a folder counts as the folder it names.
  EXPECT_TRUE(seen[QStringLiteral("linked.jpg")].isFolder);
  EXPECT_TRUE(seen[QStringLiteral("Album.jpg")].isFolder);
}

// The search file is kept to at most 255 UTF-16 units. Here a 242-unit folder plus 18 units of
// patterns makes 260, cut to 255.
TEST_F(FileSearchTest, SearchFileIsCutTo255Characters) {
  FileSearch search(pump);
  const QString folder = QStringLiteral("/") + QString(240, QLatin1Char('d')) + QStringLiteral("/");
  search.setSearchFile(folder + QStringLiteral("*.jpg;*.jpeg;*.png"));
  EXPECT_EQ(search.searchFile().size(), 255);
  EXPECT_EQ(search.searchFile(), (folder + QStringLiteral("*.jpg;*.jpeg;*.png")).left(255));
  // A character outside the basic plane is kept whole or dropped whole.
  const QString wide = QString(254, QLatin1Char('d')) + QString::fromUcs4(U"\U0001F600");
  // 254 units plus a two-unit surrogate pair is 256. Cutting at 255 would split the pair, so the
  // whole character goes and 254 units remain.
  search.setSearchFile(wide);
  EXPECT_EQ(search.searchFile(), QString(254, QLatin1Char('d')));
}

}  // namespace
}  // namespace lvx
