#pragma once
// Test access to the catalog table's clock, so tests of its commit timing set
// the time instead of sleeping; and a one-number query on any connection.

#include "catalog/catalog_table.h"

#include <chrono>
#include <memory>

#include <sqlite3.h>

namespace lvx::catalog {

struct CatalogTableAccess {
  using Clock = CatalogConnection::Clock;
  // A clock that moves only when advanced; the table reads it from now on.
  struct ManualClock {
    Clock::time_point now = Clock::now();
    void advance(std::chrono::milliseconds ms) { now += ms; }
  };
  static std::shared_ptr<ManualClock> useManualClock(CatalogTable& table) {
    auto clock = std::make_shared<ManualClock>();
    table.conn_.clock_ = [clock] { return clock->now; };
    return clock;
  }
};

// The first column of the first row of `sql` as a number; -1 when it fails.
inline int queryInt(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  int n = -1;
  if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
    n = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  return n;
}

}  // namespace lvx::catalog
