#pragma once
// Test access to the catalog table's clock, so tests of its commit timing set
// the time instead of sleeping.

#include "catalog/catalog_table.h"

#include <chrono>
#include <memory>

namespace lvx::catalog {

struct CatalogTableAccess {
  using Clock = CatalogTable::Clock;
  // A clock that moves only when advanced; the table reads it from now on.
  struct ManualClock {
    Clock::time_point now = Clock::now();
    void advance(std::chrono::milliseconds ms) { now += ms; }
  };
  static std::shared_ptr<ManualClock> useManualClock(CatalogTable& table) {
    auto clock = std::make_shared<ManualClock>();
    table.clock_ = [clock] { return clock->now; };
    return clock;
  }
};

}  // namespace lvx::catalog
