// What SQLite's quick_check costs at start-up, by catalog size: catalogs of
// 10,000, 20,000 and 100,000 records as folder loads fill them, each checked
// with a warm page cache (the start right after a previous run) and the
// program's small page cache. The start-up runs the check only on catalogs up
// to its size limit; the figure is the check at that limit against a budget
// of 50 ms for the whole check.
//
//   startup_quick_check   check of a catalog at the size limit / 50 ms

#include "catalog/catalog_table.h"
#include "support/bench_support.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace lvx;

// The start-up's limit (catalog_startup.cpp).
constexpr qint64 kLimitBytes = qint64(8) << 20;

QString pathOf(int i) {
  return QStringLiteral("/home/ann/Pictures/%1 Holidays/DSC_%2.JPG").arg(2000 + i / 500).arg(i, 6, 10, QChar('0'));
}

bool fill(catalog::CatalogTable& table, int from, int to) {
  for (int i = from; i < to; ++i) {
    table.append();
    table.edit();
    catalog::Record& r = table.current();
    r.Filename = pathOf(i);
    r.Filestore = catalog::thumbnailPathFor(table.database(), r.Filename, false);
    r.Filesize = 2'000'000 + i;
    r.Width = 1000;
    r.Height = 750;
    r.Time = 0x5A21;
    r.Date = 0x2C4F;
    if (!table.post()) return false;
  }
  return table.flushBuffers();
}

// Median of a few quick_checks, in seconds.
double quickCheck(const QString& file) {
  std::vector<double> runs;
  for (int r = 0; r < (bench::quick() ? 2 : 5); ++r) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(db, "PRAGMA cache_size=-2048", nullptr, nullptr, nullptr);
    const auto t0 = Clock::now();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr);
    const bool ok = sqlite3_step(st) == SQLITE_ROW &&
                    std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "ok";
    sqlite3_finalize(st);
    runs.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    sqlite3_close(db);
    if (!ok) std::fprintf(stderr, "quick_check did not pass\n");
  }
  std::sort(runs.begin(), runs.end());
  return runs[runs.size() / 2];
}

}  // namespace

int main() {
  QTemporaryDir dir;
  const QString folder = dir.path() + QLatin1Char('/');
  catalog::CatalogTable table;
  table.setDatabase(folder);
  if (!dir.isValid() || !table.open()) return 1;
  double atLimit = 0;
  qint64 limitRecords = 0;
  qint64 nearest = -1;
  int filled = 0;
  for (const int records : {10'000, 20'000, 100'000}) {
    if (!fill(table, filled, records)) return 1;
    filled = records;
    table.close();
    const qint64 bytes = QFileInfo(table.filePath()).size();
    const double s = quickCheck(table.filePath());
    std::printf("quick_check: %d records, %.1f MB: %.1f ms (%.0f MB/s)\n", records, bytes / 1048576.0, s * 1e3,
                bytes / 1048576.0 / s);
    // The check at the limit, scaled from the catalog nearest to it.
    if (nearest < 0 || std::llabs(bytes - kLimitBytes) < std::llabs(nearest - kLimitBytes)) {
      nearest = bytes;
      atLimit = s * static_cast<double>(kLimitBytes) / static_cast<double>(bytes);
      limitRecords = static_cast<qint64>(records * static_cast<double>(kLimitBytes) / static_cast<double>(bytes));
    }
    if (!table.open()) return 1;
  }
  std::printf("quick_check at the start-up limit of %lld MB (about %lld records): %.1f ms\n",
              static_cast<long long>(kLimitBytes >> 20), static_cast<long long>(limitRecords), atLimit * 1e3);
  bench::printRatio("startup_quick_check", atLimit, 0.050, "budget_50ms");
  return 0;
}
