#pragma once
// Shared helpers of the benchmark programs.

#include <QString>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace lvx::bench {

// True when the QUICK environment variable asks for a reduced run.
bool quick();

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b);
// The middle value (the mean of the two middle ones for an even count); 0 when empty.
double median(std::vector<double> v);
// Processor time of the whole process (worker threads included) and of the
// calling thread alone, in seconds.
double processCpuSeconds();
double threadCpuSeconds();
// The photographic corpus: LVX_BENCH_CORPUS, else bench/corpus of the source tree.
QString corpusDir();
// Runs a program (searched in PATH) and waits for it; false when it cannot
// start or fails.
bool run(const std::vector<std::string>& args);

// Prints one comparable figure: ours / anchor (lower is better).
inline void printRatio(const char* name, double ours, double anchor, const char* anchorName) {
  std::printf("RATIO %s %.3f %s\n", name, anchor > 0 ? ours / anchor : 0.0, anchorName);
  std::fflush(stdout);
}

}  // namespace lvx::bench
