/*
 * Implements the shared benchmark helpers: the QUICK switch, median, process and thread processor
 * clocks, the corpus location and a child-process runner that waits for exit.
 */
#include "support/bench_support.h"

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace lvx::bench {

bool quick() {
  const char* q = std::getenv("QUICK");
  // Unset, empty or "0" give false; "1" or "yes" give true.
  return q && *q && std::strcmp(q, "0") != 0;
}

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  // {3, 1, 2, 4} sorts to 1, 2, 3, 4 and gives (2 + 3) / 2 = 2.5; the caller's vector stays
  // unsorted since it is taken by value.
  return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

namespace {

double cpuSecondsOf(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

}  // namespace

double processCpuSeconds() { return cpuSecondsOf(CLOCK_PROCESS_CPUTIME_ID); }

double threadCpuSeconds() { return cpuSecondsOf(CLOCK_THREAD_CPUTIME_ID); }

QString corpusDir() {
  if (const char* env = std::getenv("LVX_BENCH_CORPUS"); env && *env) return QString::fromLocal8Bit(env);
  // __FILE__ is this source's path at build time; two parents up is the bench directory.
  const auto bench = std::filesystem::path(__FILE__).parent_path().parent_path();
  return QString::fromStdString((bench / "corpus").string());
}

bool run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Searches PATH and passes this process's environment to the child.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return false;
  // A child killed by a signal or exiting non-zero counts as failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace lvx::bench
