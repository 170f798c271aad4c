// What a killed run leaves (half-written thumbnails, a half-built catalog) is
// removed at the next start, and never a file another running copy is
// writing.

#include "catalog/catalog_files.h"
#include "support/qstring_printer.h"
#include "support/sandbox.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lvx::catalog::files {
namespace {

// Sets a file's last-write time to `seconds` ago.
void age(const QString& path, int seconds) {
  const std::time_t then = std::time(nullptr) - seconds;
  const struct timespec times[2] = {{then, 0}, {then, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

bool exists(const QString& path) { return QFileInfo::exists(path); }

TEST(Leftovers, TheFirstStartRemovesWhatEarlierVersionsLeftWithoutMarkers) {
  test::Sandbox box;
  const QString program = box.mkdir("prog");
  const QString old = box.write("prog/ThumbNails/home/ann/.Thmb_a.jpg.jpg.k3x9q.tmp", "half a thumbnail");
  const QString thumbnail = box.write("prog/ThumbNails/home/ann/Thmb_c.jpg.jpg", "a thumbnail");
  for (const QString& f : {old, thumbnail}) age(f, 30);

  SessionStart s = beginSession(program);
  EXPECT_TRUE(s.firstSweep);
  EXPECT_EQ(s.deadRuns, 0);
  EXPECT_FALSE(exists(old));
  EXPECT_TRUE(exists(thumbnail));
  EXPECT_TRUE(exists(program + ".Lumivex.swept"));

  // From then on only a killed run makes a start walk the thumbnails.
  const QString later = box.write("prog/ThumbNails/home/ann/.Thmb_b.jpg.jpg.aaaaa.tmp", "written by a live copy");
  age(later, 30);
  s = beginSession(program);
  EXPECT_FALSE(s.firstSweep);
  EXPECT_TRUE(exists(later));
}

TEST(Leftovers, AKilledRunsTemporaryFilesAreRemovedAtTheNextStart) {
  test::Sandbox box;
  const QString program = box.mkdir("prog");
  const QString thumbs = program + "ThumbNails/home/ann/";
  const QString old = box.write("prog/ThumbNails/home/ann/.Thmb_a.jpg.jpg.k3x9q.tmp", "half a thumbnail");
  const QString young = box.write("prog/ThumbNails/home/.Thmb_b.jpg.jpg.77aa1.tmp", "being written");
  const QString notOurs = box.write("prog/ThumbNails/home/ann/.other.tmp", "someone else's");
  const QString thumbnail = box.write("prog/ThumbNails/home/ann/Thmb_c.jpg.jpg", "a thumbnail");
  const QString halfCatalog = box.write("prog/.Lumivex.dat.new", "half a catalog");
  for (const QString& f : {old, notOurs, thumbnail}) age(f, 30);
  box.write("prog/.Lumivex.swept", "");  // walked once already

  // No run ended abruptly: a start walks no thumbnail folder.
  SessionStart s = beginSession(program);
  EXPECT_EQ(s.deadRuns, 0);
  EXPECT_TRUE(exists(old));
  EXPECT_TRUE(exists(halfCatalog));

  // A run was killed: its marker stays and nobody holds it.
  const QString deadMarker = box.write("prog/.Lumivex-999999.run", "");
  s = beginSession(program);
  EXPECT_EQ(s.deadRuns, 1);
  EXPECT_EQ(s.otherLiveRuns, 0);
  EXPECT_FALSE(exists(old));
  EXPECT_FALSE(exists(halfCatalog));
  EXPECT_TRUE(exists(young));  // too young to be sure
  EXPECT_TRUE(exists(notOurs));
  EXPECT_TRUE(exists(thumbnail));
  EXPECT_TRUE(exists(deadMarker));  // kept until every leftover is gone
  EXPECT_EQ(s.keptTemporaries, 1);

  age(young, 5);
  s = beginSession(program);
  EXPECT_EQ(s.removedTemporaries, 1);
  EXPECT_FALSE(exists(young));
  EXPECT_FALSE(exists(deadMarker));
  EXPECT_TRUE(exists(thumbs + "Thmb_c.jpg.jpg"));

  // While another copy runs, only what is a minute old is surely nobody's.
  const QString liveMarker = box.write("prog/.Lumivex-999998.run", "");
  const int held = ::open(QFile::encodeName(liveMarker).constData(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
  box.write("prog/.Lumivex-999997.run", "");
  const QString recent = box.write("prog/ThumbNails/home/ann/.Thmb_d.jpg.jpg.1.tmp", "x");
  const QString stale = box.write("prog/ThumbNails/home/ann/.Thmb_e.jpg.jpg.2.tmp", "x");
  age(recent, 30);
  age(stale, 120);
  s = beginSession(program);
  EXPECT_EQ(s.otherLiveRuns, 1);
  EXPECT_TRUE(exists(recent));
  EXPECT_FALSE(exists(stale));
  EXPECT_TRUE(exists(liveMarker));
  ::close(held);
}

TEST(Leftovers, TheTemporaryFilesAKilledRunsSavesNotedAreRemovedWhereverTheyAre) {
  test::Sandbox box;
  const QString program = box.mkdir("prog");
  const QString pictures = box.mkdir("pics");
  const QString picture = box.write("pics/photo.jpg", "the picture");
  box.write("prog/.Lumivex.swept", "");
  const QString left = pictures + ".photo.jpg.k3x9q.tmp";
  const QString done = pictures + ".photo.jpg.zz1.tmp";
  const QString young = pictures + ".photo.jpg.new1.tmp";
  const QString notATemporary = pictures + "keep.jpg";
  box.write("pics/keep.jpg", "another picture");
  // A run that saves and is killed: it noted what it made, and finished one.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    beginSession(program);
    RunTemporaryLog log(program);
    log.begin(done.toStdString());
    log.begin(left.toStdString());
    QFile(left).open(QIODevice::WriteOnly);
    log.end(done.toStdString());
    log.begin(young.toStdString());
    QFile(young).open(QIODevice::WriteOnly);
    // A note that is no temporary of ours is never acted on.
    log.begin(notATemporary.toStdString());
    ::_exit(0);  // as a kill: the marker stays behind
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_TRUE(exists(left));

  // The next start: what the dead run noted and never ended goes, whatever its age.
  const SessionStart s = beginSession(program);
  EXPECT_EQ(s.deadRuns, 1);
  EXPECT_EQ(s.removedTemporaries, 2);
  EXPECT_FALSE(exists(left));
  EXPECT_FALSE(exists(young));
  EXPECT_TRUE(exists(picture));
  EXPECT_TRUE(exists(notATemporary));

  // A run that ends normally leaves nothing noted; its marker goes with it.
  RunTemporaryLog mine(program);
  mine.begin(left.toStdString());
  mine.end(left.toStdString());
  QFile marker(program + QStringLiteral(".Lumivex-%1.run").arg(::getpid()));
  ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
  EXPECT_EQ(marker.size(), 0);
}

}  // namespace
}  // namespace lvx::catalog::files
