// Catalog lookups by exact path, as a folder load does one per picture:
// a catalog of 10,000 records, 10,000 lookups through CatalogTable::locate
// (reading the record's fields into the cursor), beside a bare loop on its own
// connection to the same file: one sqlite3_prepare_v2, then bind, step, read
// the same twelve columns and reset per lookup, WHERE Filename = ?1 COLLATE
// NOCASE. Both use the page cache of the program's small-cache mode.
//
//   catalog_lookup              ours / the bare loop as it stands (each
//                               lookup its own read transaction)
//   catalog_lookup_in_read_txn  ours / the bare loop inside one read
//                               transaction: what the table adds to SQLite
//
// Rounds alternate which side goes first; figures are medians of rounds.

#include "catalog/catalog_table.h"
#include "support/bench_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace lvx;

constexpr int kRecords = 10'000;

using lvx::bench::median;
using lvx::bench::seconds;

QString pathOf(int i) {
  return QStringLiteral("/home/ann/Pictures/%1 Holidays/DSC_%2.JPG").arg(2000 + i / 500).arg(i, 5, 10, QChar('0'));
}

// Fills the catalog as folder loads would have: one record per picture.
bool fillCatalog(const QString& folder) {
  catalog::CatalogTable table;
  table.setDatabase(folder);
  QString error;
  if (!table.createTable(&error) || !table.open(&error)) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
  }
  for (int i = 0; i < kRecords; ++i) {
    table.append();
    table.edit();
    catalog::Record& r = table.current();
    r.Filename = pathOf(i);
    r.Filestore = catalog::thumbnailPathFor(folder, r.Filename, false);
    r.Filesize = 2'000'000 + i;
    r.Width = 1000;
    r.Height = 750;
    r.Time = 0x5A21;
    r.Date = 0x2C4F;
    if (!table.post()) return false;
  }
  table.close();
  return true;
}

// Our side: the table as the folder load uses it.
double oursPerLookup(catalog::CatalogTable& table, const std::vector<QString>& keys, long long* checksum) {
  const auto t0 = Clock::now();
  for (const QString& key : keys) {
    if (!table.locate(key, catalog::LocateOptions::none())) continue;
    const catalog::Record& r = table.current();
    *checksum += r.Filesize.value_or(0) + r.Filestore.size();
  }
  return seconds(t0, Clock::now()) / static_cast<double>(keys.size());
}

struct Bare {
  sqlite3* db = nullptr;
  sqlite3_stmt* st = nullptr;
  ~Bare() {
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  bool open(const QString& file, int cacheSize) {
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      return false;
    const std::string pragma = "PRAGMA cache_size=" + std::to_string(cacheSize);
    sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr);
    const char* sql =
        "SELECT \"Filename\", \"Filestore\", \"Keywords\", \"Spare\", \"Filesize\", \"Width\", \"Height\", "
        "\"Time\", \"Date\", \"Userdescrip\", \"Userdefine\", \"id\" FROM \"Lumivex\" "
        "WHERE \"Filename\" = ?1 COLLATE NOCASE";
    return sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK;
  }
};

int cacheSizeOf(sqlite3* db) {
  sqlite3_stmt* st = nullptr;
  int size = -2000;
  if (sqlite3_prepare_v2(db, "PRAGMA cache_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    size = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  return size;
}

// The anchor: the same lookups with nothing around the engine.
double barePerLookup(Bare& bare, const std::vector<std::string>& keys, bool oneTransaction, long long* checksum) {
  sqlite3_stmt* st = bare.st;
  if (oneTransaction) sqlite3_exec(bare.db, "BEGIN", nullptr, nullptr, nullptr);
  const auto t0 = Clock::now();
  for (const std::string& key : keys) {
    sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (sqlite3_step(st) == SQLITE_ROW) {
      for (int c : {0, 1, 2, 3, 9, 10}) {
        sqlite3_column_text(st, c);
        *checksum += sqlite3_column_bytes(st, c);
      }
      for (int c : {4, 5, 6, 7, 8, 11}) *checksum += sqlite3_column_int64(st, c);
    }
    sqlite3_reset(st);
  }
  if (oneTransaction) sqlite3_exec(bare.db, "COMMIT", nullptr, nullptr, nullptr);
  return seconds(t0, Clock::now()) / static_cast<double>(keys.size());
}

}  // namespace

int main() {
  QTemporaryDir dir;
  const QString folder = dir.path() + QLatin1Char('/');
  if (!dir.isValid() || !fillCatalog(folder)) {
    std::fprintf(stderr, "could not build the catalog\n");
    return 1;
  }

  std::vector<int> order(kRecords);
  for (int i = 0; i < kRecords; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(20240611));
  std::vector<QString> keys;
  std::vector<std::string> keysUtf8;
  for (int i : order) {
    keys.push_back(pathOf(i));
    keysUtf8.push_back(pathOf(i).toStdString());
  }

  catalog::CatalogTable table;
  table.setDatabase(folder);
  table.setSmallCacheMode(true);
  Bare bare;
  if (!table.open() || !bare.open(table.filePath(), cacheSizeOf(table.handle()))) {
    std::fprintf(stderr, "could not open the catalog\n");
    return 1;
  }

  const int rounds = bench::quick() ? 3 : 11;
  std::vector<double> ours, bareEach, bareTxn;
  long long sumOurs = 0, sumBare = 0;
  oursPerLookup(table, keys, &sumOurs);  // warm both caches once
  barePerLookup(bare, keysUtf8, false, &sumBare);
  for (int r = 0; r < rounds; ++r) {
    if (r % 2) ours.push_back(oursPerLookup(table, keys, &sumOurs));
    bareEach.push_back(barePerLookup(bare, keysUtf8, false, &sumBare));
    bareTxn.push_back(barePerLookup(bare, keysUtf8, true, &sumBare));
    if (r % 2 == 0) ours.push_back(oursPerLookup(table, keys, &sumOurs));
  }
  if (sumOurs == 0 || sumBare == 0) {
    std::fprintf(stderr, "lookups found nothing\n");
    return 1;
  }
  std::printf("catalog_lookup: %d records, %d lookups x %d rounds, page cache %d: ours %.2f us, bare %.2f us, "
              "bare in one read transaction %.2f us per lookup\n",
              kRecords, kRecords, rounds, cacheSizeOf(table.handle()), median(ours) * 1e6, median(bareEach) * 1e6,
              median(bareTxn) * 1e6);
  bench::printRatio("catalog_lookup", median(ours), median(bareEach), "bare_prepared_statement");
  bench::printRatio("catalog_lookup_in_read_txn", median(ours), median(bareTxn), "bare_prepared_statement_in_txn");
  return 0;
}
