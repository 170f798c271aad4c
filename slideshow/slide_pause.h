#pragma once
// The pause between slides (`Sys_Timer`): it ends on a whole-second boundary
// of a monotonic tick count and serves the window system meanwhile, sleeping
// until a message arrives or the deadline comes instead of spinning.

#include <atomic>
#include <cstdint>
#include <functional>

class QAbstractEventDispatcher;

namespace lvx::slideshow {

// The clocks the show reads.
class IShowClock {
 public:
  virtual ~IShowClock() = default;
  // Milliseconds of a monotonic count (since boot); never goes back.
  virtual std::uint64_t tickMs() = 0;
  // The wall-clock time in whole seconds: seeds the random order.
  virtual std::int64_t secondsNow() = 0;
};

// Serving the window system while waiting.
class IEventWait {
 public:
  virtual ~IEventWait() = default;
  // Serves the pending messages, or sleeps until one arrives, `timeoutMs` has
  // passed or `wakeUp` is called, and then serves it.
  virtual void waitForEvents(int timeoutMs) = 0;
  // Ends a wait early. Safe to call from any thread.
  virtual void wakeUp() = 0;
};

class SlidePause {
 public:
  SlidePause(IShowClock& clock, IEventWait& wait) : clock_(clock), wait_(wait) {}

  // target = whole seconds of the tick count now + seconds; serves messages
  // until the count's whole seconds reach target. It lasts more than
  // seconds - 1 and at most seconds seconds, unless `stopped` (asked after
  // every wait) says the show was stopped or closed meanwhile: then it ends
  // at once.
  void Sys_Timer(int seconds, const std::function<bool()>& stopped = {});
  // Serves messages until `until` (asked after every wait) holds: a show
  // held by the user waits here for as long as it takes.
  void hold(const std::function<bool()>& until);

  IShowClock& clock() { return clock_; }

 private:
  IShowClock& clock_;
  IEventWait& wait_;
};

// The process's monotonic clock and wall clock.
class SteadyShowClock : public IShowClock {
 public:
  std::uint64_t tickMs() override;
  std::int64_t secondsNow() override;
};

// Waits in the Qt event loop of the thread that made it.
class QtEventWait : public IEventWait {
 public:
  QtEventWait();
  void waitForEvents(int timeoutMs) override;
  void wakeUp() override;

 private:
  QAbstractEventDispatcher* dispatcher_;  // lives as long as its thread
};

}  // namespace lvx::slideshow
