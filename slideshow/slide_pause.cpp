#include "slideshow/slide_pause.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <ctime>

namespace lvx::slideshow {
namespace {
constexpr std::uint64_t kLongestWaitMs = 3600 * 1000;
constexpr int kHoldSliceMs = 1000;
}  // namespace

void SlidePause::Sys_Timer(int seconds, const std::function<bool()>& stopped) {
  if (seconds <= 0) return;
  const std::uint64_t target = clock_.tickMs() / 1000 + static_cast<std::uint64_t>(seconds);
  for (;;) {
    const std::uint64_t now = clock_.tickMs();
    if (now / 1000 >= target) return;
    // In slices of at most an hour, so that any stored delay fits an int.
    wait_.waitForEvents(static_cast<int>(std::min<std::uint64_t>(target * 1000 - now, kLongestWaitMs)));
    // A stop or close request is handled inside the wait: the pause ends then.
    if (stopped && stopped()) return;
  }
}

void SlidePause::hold(const std::function<bool()>& until) {
  // Only a message can make `until` hold; the slices only bound each wait.
  while (!until()) wait_.waitForEvents(kHoldSliceMs);
}

std::uint64_t SteadyShowClock::tickMs() {
  // CLOCK_MONOTONIC on Linux: milliseconds since boot, like the tick count
  // whose whole seconds the pause ends on. 64 bits: it does not wrap.
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::int64_t SteadyShowClock::secondsNow() { return static_cast<std::int64_t>(std::time(nullptr)); }

QtEventWait::QtEventWait() : dispatcher_(QAbstractEventDispatcher::instance(QThread::currentThread())) {}

void QtEventWait::waitForEvents(int timeoutMs) {
  if (timeoutMs <= 0) {
    QCoreApplication::processEvents();
    return;
  }
  // The timer's event ends the wait at the deadline; any message, or a
  // wakeUp() from the decoding thread, ends it sooner.
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);
  deadline.start(timeoutMs);
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void QtEventWait::wakeUp() {
  // NOTE: QAbstractEventDispatcher::wakeUp() is thread-safe; a wake that
  // comes before the wait makes the next wait return at once.
  if (dispatcher_ != nullptr) dispatcher_->wakeUp();
}

}  // namespace lvx::slideshow
