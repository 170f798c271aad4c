// A folder load killed at random moments (SIGKILL) must leave a catalog that
// opens, passes SQLite's integrity check and holds only complete records.

#include "support/browser_harness.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lvx {
namespace {

// Loads `pictures` with the program folder `programFolder` in this process.
[[noreturn]] void loadInChild(const QString& programFolder, const QString& pictures) {
  test::BrowserHarness h(programFolder);
  h.select(pictures);
  h.table.close();
  _exit(0);
}

int countRows(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  int n = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  return n;
}

TEST(KilledLoad, LeavesAConsistentCatalogOfCompleteRecords) {
  test::Sandbox box;
  const QString programFolder = box.mkdir("prog");
  const QString pictures = box.mkdir("pics");
  image::WorkImage w;
  for (int i = 0; i < 80; ++i) {
    w.setImage(test::makePicture(900, 600, QColor(i * 3 % 256, 90, 160)));
    w.setJpegQuality(85);
    ASSERT_TRUE(w.saveToFile(pictures + QString("p%1.jpg").arg(i, 3, 10, QChar('0'))).ok);
  }

  std::mt19937 rng(20261213);
  std::uniform_int_distribution<int> delayUs(5'000, 400'000);
  int finished = 0;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) loadInChild(programFolder, pictures);
    usleep(static_cast<useconds_t>(delayUs(rng)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status)) ++finished;

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(programFolder + "Lumivex.dat").constData(), &db,
                              SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    EXPECT_EQ(countRows(db,
                        "SELECT count(*) FROM Lumivex WHERE Filename IS NULL OR Filename = '' OR "
                        "Filestore IS NULL OR Filestore = '' OR Filesize IS NULL OR Width IS NULL OR "
                        "Height IS NULL OR Time IS NULL OR Date IS NULL"),
              0);
    EXPECT_EQ(countRows(db, "SELECT count(*) - count(DISTINCT Filename) FROM Lumivex"), 0);
    sqlite3_close(db);
  }
  // The catalog still serves a normal load afterwards.
  test::BrowserHarness h(programFolder);
  h.select(pictures);
  EXPECT_EQ(h.grid.imageCount(), 80);
  EXPECT_EQ(h.recordCount(), 80);
  RecordProperty("rounds_finished_before_kill", finished);
}

}  // namespace
}  // namespace lvx
