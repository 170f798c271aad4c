// Remove Orphans through the real code (OrphanRemoval, the catalog table, the
// progress dialog TForm11 and the Qt message pump), over a catalog of 100,000
// records of which every tenth names a picture that is gone, beside a bare
// loop doing the same I/O on its own connection: one select over the records,
// one stat per record, then the deletes of the orphaned records with their
// thumbnail files in one transaction.
//
//   remove_orphans                     ours as the main window wires it (the
//                                      loop's pump serves messages at most
//                                      every 10 ms) / the bare loop
//   remove_orphans_serving_per_record  ours with messages served after every
//                                      record / the bare loop
//
// Every round starts from the same catalog file and thumbnail files; rounds
// alternate which side goes first and figures are medians. QUICK=1 uses
// 20,000 records.

#include "browser/orphan_removal.h"
#include "browser/ui/Unit11.h"
#include "catalog/catalog_table.h"
#include "platform/throttled_pump.h"
#include "platform/widgets/qt_message_pump.h"
#include "support/bench_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace lvx;

constexpr int kOrphanEvery = 10;
constexpr int kPerFolder = 500;

// Wall-clock and processor time of one side.
struct Timing {
  double wall = 0, cpu = 0;
};

double cpuSeconds() { return lvx::bench::processCpuSeconds(); }

struct Stopwatch {
  Clock::time_point wall0 = Clock::now();
  double cpu0 = cpuSeconds();
  Timing stop() const {
    return {std::chrono::duration<double>(Clock::now() - wall0).count(), cpuSeconds() - cpu0};
  }
};

using lvx::bench::median;

double medianOf(const std::vector<Timing>& t, double Timing::*field) {
  std::vector<double> v;
  for (const Timing& x : t) v.push_back(x.*field);
  return median(v);
}

bool isOrphan(int i) { return i % kOrphanEvery == 3; }

struct QuietPrompts : IPrompts {
  int shown = 0;
  void showMessage(const QString&) override { ++shown; }
  void showError(const QString&) override { ++shown; }
};

void touch(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) ::close(fd);
}

// A program folder with a catalog of `count` records and the pictures that
// still exist, kept pristine; every round works on a copy.
struct Fixture {
  explicit Fixture(int count) : count(count) {
    program = root.path() + "/prog/";
    pictures = root.path() + "/pics/";
    QDir().mkpath(program);
    for (int i = 0; i < count; ++i) {
      const QString path = picture(i);
      if (i % kPerFolder == 0) QDir().mkpath(path.left(path.lastIndexOf('/')));
      if (!isOrphan(i)) touch(QFile::encodeName(path).toStdString());
      const QString thumb = catalog::thumbnailPathFor(program, path, i % kPerFolder == 0);
      if (isOrphan(i)) orphanThumbs.push_back(QFile::encodeName(thumb).toStdString());
    }
    catalog::CatalogTable table;
    table.setDatabase(program);
    table.createTable();
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(table.filePath()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Lumivex (Filename, Filestore, Keywords, Spare, Filesize, Width, Height, Time, "
                       "Date, Userdescrip, Userdefine) VALUES (?1, ?2, '', '', ?3, NULL, NULL, ?4, ?5, '', '')",
                       -1, &st, nullptr);
    for (int i = 0; i < count; ++i) {
      const QByteArray name = picture(i).toUtf8();
      const QByteArray thumb = catalog::thumbnailPathFor(program, picture(i), false).toUtf8();
      sqlite3_bind_text(st, 1, name.constData(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, thumb.constData(), static_cast<int>(thumb.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int64(st, 3, 1'000'000 + (i * 7919) % 3'000'000);
      sqlite3_bind_int(st, 4, (i * 37) % 49152);
      sqlite3_bind_int(st, 5, 0x2C00 + (i * 13) % 800);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QFile::copy(table.filePath(), pristine());
  }

  QString picture(int i) const {
    return pictures + QStringLiteral("%1 Holidays/DSC_%2.JPG").arg(2000 + i / kPerFolder).arg(i, 6, 10, QChar('0'));
  }
  QString pristine() const { return root.path() + "/pristine.dat"; }
  QString catalogFile() const { return program + QLatin1String(catalog::CatalogTable::kFileName); }

  // The catalog and the orphans' thumbnail files as they were.
  void reset() const {
    for (const char* suffix : {"", "-wal", "-shm"}) QFile::remove(catalogFile() + suffix);
    QFile::copy(pristine(), catalogFile());
    for (const std::string& t : orphanThumbs) touch(t);
    ::sync();
  }

  int remaining() const {
    catalog::CatalogTable t;
    t.setDatabase(program);
    t.open();
    return t.recordCount();
  }

  int count;
  QTemporaryDir root;
  QString program, pictures;
  std::vector<std::string> orphanThumbs;
};

Timing ours(const Fixture& f, bool throttled, int* removed) {
  MainState state;
  catalog::CatalogTable table;
  table.setDatabase(f.program);
  ProgressDialog dialog(state.orphans, state.gallery);
  widgets::QtMessagePump qtPump;
  ThrottledPump loopPump(qtPump);
  IMessagePump& pump = throttled ? static_cast<IMessagePump&>(loopPump) : qtPump;
  QuietPrompts prompts;
  OrphanRemoval removal(state.orphans, table, dialog, pump, prompts, f.program);
  const Stopwatch watch;
  const OrphanRemoval::Result r = removal.run();
  const Timing t = watch.stop();
  *removed = r.removed;
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return t;
}

// The same I/O with nothing around it.
Timing bare(const Fixture& f, int* removed) {
  const Stopwatch watch;
  sqlite3* db = nullptr;
  sqlite3_open_v2(QFile::encodeName(f.catalogFile()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(db, "PRAGMA cache_size=-2048", nullptr, nullptr, nullptr);  // the table's small-cache mode
  sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  sqlite3_stmt* walk = nullptr;
  sqlite3_prepare_v2(db, "SELECT id, Filename, Filestore FROM Lumivex", -1, &walk, nullptr);
  struct Orphan {
    sqlite3_int64 id;
    std::string thumb;
  };
  std::vector<Orphan> orphans;
  while (sqlite3_step(walk) == SQLITE_ROW) {
    const char* name = reinterpret_cast<const char*>(sqlite3_column_text(walk, 1));
    struct stat st {};
    if (name && ::stat(name, &st) == 0) continue;
    const char* thumb = reinterpret_cast<const char*>(sqlite3_column_text(walk, 2));
    orphans.push_back({sqlite3_column_int64(walk, 0), thumb ? thumb : ""});
  }
  sqlite3_finalize(walk);
  sqlite3_stmt* del = nullptr;
  sqlite3_prepare_v2(db, "DELETE FROM Lumivex WHERE id = ?1", -1, &del, nullptr);
  for (const Orphan& o : orphans) {
    ::unlink(o.thumb.c_str());
    sqlite3_bind_int64(del, 1, o.id);
    sqlite3_step(del);
    sqlite3_reset(del);
  }
  sqlite3_finalize(del);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  const Timing t = watch.stop();
  *removed = static_cast<int>(orphans.size());
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const int count = bench::quick() ? 20'000 : 100'000;
  const int rounds = bench::quick() ? 3 : 5;
  const Fixture f(count);
  const int expected = count / kOrphanEvery;

  // Sides: 0 ours, 1 ours serving messages after every record, 2 the bare loop.
  std::vector<Timing> times[3];
  const char* names[3] = {"ours", "ours serving per record", "bare"};
  bool ok = true;
  for (int r = 0; r < rounds; ++r) {
    for (int k = 0; k < 3; ++k) {
      const int side = (k + r) % 3;
      f.reset();
      int removed = 0;
      times[side].push_back(side == 2 ? bare(f, &removed) : ours(f, side == 0, &removed));
      const int left = f.remaining();
      if (removed != expected || left != count - expected) {
        std::fprintf(stderr, "%s removed %d (expected %d), %d left\n", names[side], removed, expected, left);
        ok = false;
      }
    }
  }
  const auto wall = [&](int side) { return medianOf(times[side], &Timing::wall); };
  const auto cpu = [&](int side) { return medianOf(times[side], &Timing::cpu); };
  std::printf("remove_orphans: %d records, %d orphans (medians of %d rounds)\n"
              "  ours                       %.3f s (processor %.3f s)\n"
              "  ours serving per record    %.3f s (processor %.3f s)\n"
              "  bare loop                  %.3f s (processor %.3f s)\n"
              "  processor-time ratios: %.3f and %.3f\n",
              count, expected, rounds, wall(0), cpu(0), wall(1), cpu(1), wall(2), cpu(2),
              cpu(2) > 0 ? cpu(0) / cpu(2) : 0.0, cpu(2) > 0 ? cpu(1) / cpu(2) : 0.0);
  bench::printRatio("remove_orphans", wall(0), wall(2), "bare_stat_and_delete_loop");
  bench::printRatio("remove_orphans_serving_per_record", wall(1), wall(2), "bare_stat_and_delete_loop");
  return ok ? 0 : 1;
}
