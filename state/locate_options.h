#pragma once
// Options of a catalog lookup by file name: a value the commands pass and
// keep in the shared state, so it lives below the catalog.

namespace lvx::catalog {

struct LocateOptions {
  bool caseInsensitive = false;
  bool partialKey = false;  // never used by the program
  bool empty() const { return !caseInsensitive && !partialKey; }
  static LocateOptions none() { return {}; }
  static LocateOptions ignoringCase() { return {true, false}; }
};

}  // namespace lvx::catalog
