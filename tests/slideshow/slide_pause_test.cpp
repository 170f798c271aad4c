#include "slideshow_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <thread>
#include <ctime>

namespace lvx::slideshow {
namespace {

using testing::FakeEventWait;
using testing::FakeShowClock;

TEST(SlidePause, EndsOnTheFirstWholeSecondOfTheTickCountAtTheTarget) {
  struct Case {
    std::uint64_t start;
    int seconds;
    int slice;  // 0: no message comes in; else messages keep waking the wait
    std::uint64_t end;
  } cases[] = {
      {10000, 3, 0, 13000},
      {10900, 3, 0, 13000},  // started 0.9 s after a whole second: about 2.1 s
      {10999, 1, 0, 11000},
      {0, 1, 0, 1000},
      {10900, 3, 70, 13000},
      {4294967295ull, 2, 0, 4294969000ull},  // past 32 bits: no wrap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.start << " + " << c.seconds << " s, slice " << c.slice);
    FakeShowClock clock;
    FakeEventWait wait(clock);
    wait.slice = c.slice;
    clock.tick = c.start;
    SlidePause(clock, wait).Sys_Timer(c.seconds);
    EXPECT_EQ(clock.tick, c.end);
    EXPECT_FALSE(wait.waits.empty());  // messages are served at least once
  }
}

TEST(SlidePause, AStopOrCloseRequestEndsItAtOnce) {
  FakeShowClock clock;
  FakeEventWait wait(clock);
  wait.slice = 50;  // messages keep coming
  clock.tick = 10000;
  bool stopped = false;
  wait.onWait = [&] {
    if (wait.waits.size() == 3) stopped = true;  // Escape, a click or the main window's close
  };
  SlidePause(clock, wait).Sys_Timer(20, [&] { return stopped; });
  EXPECT_EQ(wait.waits.size(), 3u);
  EXPECT_EQ(clock.tick, 10150u);
}

TEST(SlidePause, ZeroSecondsReturnsAtOnce) {
  FakeShowClock clock;
  FakeEventWait wait(clock);
  SlidePause(clock, wait).Sys_Timer(0);
  EXPECT_TRUE(wait.waits.empty());
}

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec * 1e-9;
}

TEST(QtEventWait, SleepsUntilTheDeadlineInsteadOfSpinning) {
  test::ensureQApplication();
  QtEventWait wait;
  SteadyShowClock clock;
  SlidePause pause(clock, wait);
  const double cpuBefore = threadCpuSeconds();
  QElapsedTimer wall;
  wall.start();
  pause.Sys_Timer(1);
  const double cpu = threadCpuSeconds() - cpuBefore;
  EXPECT_LE(wall.elapsed(), 1500);
  // A spinning wait would burn the whole pause on this thread.
  EXPECT_LT(cpu, 0.25) << "wall " << wall.elapsed() << " ms";
}

TEST(QtEventWait, WakeUpFromAnotherThreadEndsTheWait) {
  test::ensureQApplication();
  QtEventWait wait;
  QCoreApplication::processEvents();
  QElapsedTimer wall;
  wall.start();
  std::atomic<bool> woken{false};
  std::thread waker([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    woken = true;
    wait.wakeUp();
  });
  // Without the wake each of these waits would last 20 s.
  while (!woken) wait.waitForEvents(20000);
  waker.join();
  EXPECT_LT(wall.elapsed(), 10000);
}

}  // namespace
}  // namespace lvx::slideshow
