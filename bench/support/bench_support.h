#pragma once
// Shared helpers of the benchmark programs.

#include <QString>
#include <cstdio>

namespace lvx::bench {

// True when the QUICK environment variable asks for a reduced run.
bool quick();

// Prints one comparable figure: ours / anchor (lower is better).
inline void printRatio(const char* name, double ours, double anchor, const char* anchorName) {
  std::printf("RATIO %s %.3f %s\n", name, anchor > 0 ? ours / anchor : 0.0, anchorName);
  std::fflush(stdout);
}

}  // namespace lvx::bench
