// Two copies of the program started from one program folder share its
// catalog: each picture gets one record whoever builds it first, no post is
// lost to the other's lock, and two copies starting with no catalog end up
// using one whole catalog.

#include "catalog/catalog_table.h"
#include "support/browser_harness.h"
#include "support/catalog_access.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lvx::catalog {
namespace {

// Forks two children that wait for one signal to start together, runs
// `body(which)` in each and returns their exit codes (0 when all went well).
std::array<int, 2> runTwoAtOnce(const std::function<bool(int which)>& body) {
  int go[2];
  EXPECT_EQ(pipe(go), 0);
  std::array<pid_t, 2> children{};
  for (int which = 0; which < 2; ++which) {
    children[which] = fork();
    if (children[which] == 0) {
      close(go[1]);
      char c = 0;
      if (read(go[0], &c, 1) != 1) _exit(3);
      _exit(body(which) ? 0 : 1);
    }
  }
  close(go[0]);
  EXPECT_EQ(write(go[1], "gg", 2), 2);  // both start now
  close(go[1]);
  std::array<int, 2> codes{};
  for (int which = 0; which < 2; ++which) {
    int status = 0;
    waitpid(children[which], &status, 0);
    codes[which] = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return codes;
}

struct CatalogCounts {
  int records = -1;
  int duplicates = -1;
  int incomplete = -1;
  std::string integrity;
};

CatalogCounts countCatalog(const QString& file) {
  CatalogCounts c;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    c.records = queryInt(db, "SELECT count(*) FROM Lumivex");
    c.duplicates = queryInt(db, "SELECT count(*) - count(DISTINCT Filename) FROM Lumivex");
    c.incomplete = queryInt(db, "SELECT count(*) FROM Lumivex WHERE Filestore IS NULL OR Filestore = '' OR "
                              "Filesize IS NULL");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      c.integrity = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return c;
}

// Both copies walk the same pictures: look up, "decode" (a short random
// pause, so their lookups and posts interleave), post, as a load does.
TEST(SharedCatalog, TwoCopiesInterleavingLookupsAndPostsStoreEachPictureOnce) {
  test::Sandbox box;
  const QString program = box.mkdir("prog");
  constexpr int kPictures = 300;
  CatalogTable made;  // the catalog exists: only the posts race here
  made.setDatabase(program);
  ASSERT_TRUE(made.open());
  made.close();
  const auto codes = runTwoAtOnce([&](int which) {
    CatalogTable t;
    t.setDatabase(program);
    t.setSmallCacheMode(true);
    if (!t.open()) return false;
    std::mt19937 rng(1234 + which);
    std::uniform_int_distribution<int> decodeUs(0, 1500);
    bool ok = true;
    for (int i = 0; i < kPictures; ++i) {
      t.commitIfDue();
      const QString path = QString("/shared/p%1.jpg").arg(i, 3, 10, QChar('0'));
      if (t.locate(path, LocateOptions::none())) continue;
      usleep(static_cast<useconds_t>(decodeUs(rng)));
      t.append();
      t.edit();
      t.current().Filename = path;
      t.current().Filestore = "/prog/ThumbNails/shared/Thmb_" + path.mid(8) + ".jpg";
      t.current().Filesize = 1000 + which;
      ok = t.post() && ok;
    }
    ok = t.flushBuffers() && ok;
    t.close();
    return ok && !t.hasNotice();
  });
  EXPECT_EQ(codes[0], 0);
  EXPECT_EQ(codes[1], 0);
  const CatalogCounts c = countCatalog(program + "Lumivex.dat");
  EXPECT_EQ(c.integrity, "ok");
  EXPECT_EQ(c.records, kPictures);
  EXPECT_EQ(c.duplicates, 0);
  EXPECT_EQ(c.incomplete, 0);
}

TEST(SharedCatalog, TwoCopiesStartingWithNoCatalogUseOneWholeCatalog) {
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    test::Sandbox box;
    const QString program = box.mkdir("prog");
    const auto codes = runTwoAtOnce([&](int which) {
      CatalogTable t;
      const QString notice = openCatalogAtStartup(t, program);
      if (!notice.isEmpty() || !t.open()) return false;
      t.append();
      t.current().Filename = QString("/start/%1.jpg").arg(which);
      t.current().Filestore = "/t.jpg";
      t.current().Filesize = 1;
      const bool posted = t.post();
      t.close();
      return posted && !t.hasNotice();
    });
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], 0);
    const CatalogCounts c = countCatalog(program + "Lumivex.dat");
    EXPECT_EQ(c.integrity, "ok");
    EXPECT_EQ(c.records, 2);
    // No half-made catalog is left behind.
    EXPECT_EQ(QDir(program).entryList({"*.new*"}, QDir::Files | QDir::Hidden), QStringList());
  }
}

// The same through the folder load itself: two copies showing one folder of
// new pictures at the same moment.
TEST(SharedCatalog, TwoCopiesLoadingOneFolderCatalogueEachPictureOnce) {
  test::Sandbox box;
  const QString program = box.mkdir("prog");
  const QString pictures = box.mkdir("pics");
  constexpr int kPictures = 24;
  image::WorkImage w;
  for (int i = 0; i < kPictures; ++i) {
    w.setImage(test::makePicture(320, 240, QColor(i * 9 % 256, 120, 60)));
    ASSERT_TRUE(w.saveToFile(pictures + QString("p%1.jpg").arg(i, 2, 10, QChar('0'))).ok);
  }
  CatalogTable made;  // the catalog exists: only the loads race here
  ASSERT_EQ(openCatalogAtStartup(made, program), QString());
  const auto codes = runTwoAtOnce([&](int) {
    test::BrowserHarness h(program);
    h.select(pictures);
    const bool ok = h.grid.imageCount() == kPictures && h.prompts.errors.isEmpty() && h.prompts.messages.isEmpty();
    h.table.close();
    return ok;
  });
  EXPECT_EQ(codes[0], 0);
  EXPECT_EQ(codes[1], 0);
  const CatalogCounts c = countCatalog(program + "Lumivex.dat");
  EXPECT_EQ(c.integrity, "ok");
  EXPECT_EQ(c.records, kPictures);
  EXPECT_EQ(c.duplicates, 0);
  EXPECT_EQ(c.incomplete, 0);
}

}  // namespace
}  // namespace lvx::catalog
