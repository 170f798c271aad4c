// A folder load killed at random moments (SIGKILL) must leave a catalog that
// opens, passes SQLite's integrity check and holds only complete records, one
// per picture, and lose at most half a second of its work: a thumbnail built
// and not recorded is work the next load does again.

#include "catalog/catalog_table.h"
#include "support/browser_harness.h"
#include "support/catalog_access.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace lvx {
namespace {

using catalog::queryInt;

constexpr int kPictures = 48;
constexpr double kCommitSeconds = 0.5;

double wallNow() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

double modifiedAt(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mtim.tv_sec + st.st_mtim.tv_nsec * 1e-9;
}

// Loads `pictures` with the program folder `programFolder` in this process;
// `pumpDelayUs` slows each message-serving call down (a slow machine).
[[noreturn]] void loadInChild(const QString& programFolder, const QString& pictures, int pumpDelayUs = 0) {
  test::BrowserHarness h(programFolder);
  if (pumpDelayUs > 0)
    for (int call = 1; call <= 4 * kPictures; ++call)
      h.pump.at(call, [pumpDelayUs] { usleep(static_cast<useconds_t>(pumpDelayUs)); });
  h.select(pictures);
  h.table.close();
  _exit(0);
}

struct AfterKill {
  int records = 0;
  int builtThisRun = 0;    // thumbnails written by the killed load
  int notRecorded = 0;     // of those, the ones without a record
  double lostSeconds = 0;  // the work those stand for
};

// Checks the catalog a load killed at `killedAt` left, and measures the work
// it lost: thumbnails written since `startedAt` that no record names. The
// newest of them may be the picture in progress when the kill came, which no
// commit rule saves; the others stand for the load's average time per picture.
AfterKill checkAfterKill(const QString& programFolder, double startedAt) {
  AfterKill r;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(programFolder + "Lumivex.dat").constData(), &db, SQLITE_OPEN_READWRITE,
                            nullptr),
            SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
  sqlite3_finalize(st);
  EXPECT_EQ(queryInt(db,
                      "SELECT count(*) FROM Lumivex WHERE Filename IS NULL OR Filename = '' OR "
                      "Filestore IS NULL OR Filestore = '' OR Filesize IS NULL OR Width IS NULL OR "
                      "Height IS NULL OR Time IS NULL OR Date IS NULL"),
            0);
  EXPECT_EQ(queryInt(db, "SELECT count(*) - count(DISTINCT Filename) FROM Lumivex"), 0);
  r.records = queryInt(db, "SELECT count(*) FROM Lumivex");
  std::set<QString> recorded;
  if (sqlite3_prepare_v2(db, "SELECT Filestore FROM Lumivex", -1, &st, nullptr) == SQLITE_OK)
    while (sqlite3_step(st) == SQLITE_ROW)
      recorded.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
  sqlite3_finalize(st);
  sqlite3_close(db);

  std::vector<std::pair<double, bool>> built;  // (written at, recorded)
  QDirIterator it(programFolder + "ThumbNails", {"Thmb_*.jpg"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const double at = modifiedAt(path);
    if (at >= startedAt) built.emplace_back(at, recorded.count(path) > 0);
  }
  std::sort(built.begin(), built.end());
  r.builtThisRun = static_cast<int>(built.size());
  if (built.size() < 2) return r;
  // The load's time per picture: the median gap between thumbnails.
  std::vector<double> gaps;
  for (std::size_t i = 1; i < built.size(); ++i) gaps.push_back(built[i].first - built[i - 1].first);
  std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
  const double perPicture = gaps[gaps.size() / 2];
  for (std::size_t i = 0; i + 1 < built.size(); ++i) r.notRecorded += built[i].second ? 0 : 1;
  r.lostSeconds = r.notRecorded * perPicture;
  if (!built.back().second) ++r.notRecorded;
  return r;
}

void makePictures(const QString& folder) {
  image::WorkImage w;
  for (int i = 0; i < kPictures; ++i) {
    w.setImage(test::makePicture(640, 480, QColor(i * 5 % 256, 90, 160)));
    w.setJpegQuality(85);
    ASSERT_TRUE(w.saveToFile(folder + QString("p%1.jpg").arg(i, 3, 10, QChar('0'))).ok);
  }
}

int builtThumbnails(const QString& programFolder) {
  int n = 0;
  QDirIterator it(programFolder + "ThumbNails", {"Thmb_*.jpg"}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    ++n;
  }
  return n;
}

// A fresh start: no catalog, no thumbnails.
void forget(const QString& programFolder);

// How long a whole load of new pictures takes here (seconds), in a child.
double timedLoad(const QString& programFolder, const QString& pictures, int pumpDelayUs) {
  forget(programFolder);
  const double startedAt = wallNow();
  const pid_t child = fork();
  if (child == 0) loadInChild(programFolder, pictures, pumpDelayUs);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  return wallNow() - startedAt;
}

// A fresh start: no catalog, no thumbnails.
void forget(const QString& programFolder) {
  QDir(programFolder + "ThumbNails").removeRecursively();
  for (const char* f : {"Lumivex.dat", "Lumivex.dat-wal", "Lumivex.dat-shm"}) QFile::remove(programFolder + f);
}

TEST(KilledLoad, FiftyKillsLeaveWholeRecordsOncePerPictureAndLoseAtMostHalfASecondOfWork) {
  test::Sandbox box;
  const QString programFolder = box.mkdir("prog");
  const QString pictures = box.mkdir("pics");
  makePictures(pictures);

  // Each message-serving call takes a while, so a load lasts well over the
  // commit interval on any machine; kills come anywhere within one.
  constexpr int kPumpDelayUs = 15'000;
  const double fullLoad = timedLoad(programFolder, pictures, kPumpDelayUs);
  std::mt19937 rng(20261213);
  std::uniform_int_distribution<int> delayUs(5'000, static_cast<int>(fullLoad * 1e6));
  double worstLoss = 0;
  int kills = 0, rounds = 0, withLoss = 0;
  for (; kills < 50 && rounds < 150; ++rounds) {
    SCOPED_TRACE(rounds);
    if (rounds % 2 == 0) forget(programFolder);  // mostly new pictures to build
    const double startedAt = wallNow();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) loadInChild(programFolder, pictures, kPumpDelayUs);
    usleep(static_cast<useconds_t>(delayUs(rng)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) ++kills;
    if (!QFile::exists(programFolder + "Lumivex.dat")) continue;  // killed before the catalog was made

    const AfterKill r = checkAfterKill(programFolder, startedAt);
    EXPECT_LE(r.lostSeconds, kCommitSeconds + 0.1)
        << r.notRecorded << " of " << r.builtThisRun << " thumbnails built have no record";
    worstLoss = std::max(worstLoss, r.lostSeconds);
    withLoss += r.notRecorded > 0;
  }
  EXPECT_GE(kills, 50);
  // What the killed runs left is cleared at the next start, and the catalog
  // serves a normal load.
  sleep(3);  // every leftover is old enough to be surely nobody's
  test::BrowserHarness h(programFolder);
  QDirIterator it(programFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  QStringList leftovers;
  while (it.hasNext()) {
    const QString path = it.next();
    if (path.endsWith(".tmp") || path.endsWith(".new")) leftovers << path;
  }
  EXPECT_EQ(leftovers, QStringList());
  h.select(pictures);
  EXPECT_EQ(h.grid.imageCount(), kPictures);
  EXPECT_EQ(h.recordCount(), kPictures);
  RecordProperty("kills", kills);
  RecordProperty("full_load_ms", static_cast<int>(fullLoad * 1000));
  RecordProperty("rounds", rounds);
  RecordProperty("rounds_with_unrecorded_thumbnails", withLoss);
  RecordProperty("worst_lost_ms", static_cast<int>(worstLoss * 1000));
}

// Killed while the first records are still far fewer than a batch: what was
// built more than half a second before the kill is in the catalog.
TEST(KilledLoad, KilledBeforeTheFirstBatchKeepsWhatWasBuiltHalfASecondBefore) {
  test::Sandbox box;
  const QString programFolder = box.mkdir("prog");
  const QString pictures = box.mkdir("pics");
  makePictures(pictures);
  const double startedAt = wallNow();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) loadInChild(programFolder, pictures, /*pumpDelayUs=*/40'000);
  // 48 pictures at 40 ms or more each: killed well into the load, far from
  // its end, once 16 thumbnails are built.
  for (int waited = 0; waited < 30'000 && builtThumbnails(programFolder) < 16; waited += 10) usleep(10'000);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
  const AfterKill r = checkAfterKill(programFolder, startedAt);
  EXPECT_GT(r.records, 0);
  EXPECT_LT(r.records, catalog::CatalogTable::kBatchSize);
  EXPECT_LE(r.lostSeconds, kCommitSeconds + 0.1)
      << r.notRecorded << " of " << r.builtThisRun << " thumbnails built have no record";
}

}  // namespace
}  // namespace lvx
