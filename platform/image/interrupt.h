#pragma once
// A long decode's way out. Decoders ask their Interrupt between rows, strips
// or scanline batches whether to go on; the owner of the decode answers, by a
// poll (the folder load serves the window's messages in it and answers with
// its stop flag) or by a stop requested from another thread (the slide show's
// decoder). A decode told to stop gives Failure::Interrupted and no picture.

#include <atomic>
#include <chrono>
#include <functional>

namespace lvx::image {

class Interrupt {
 public:
  using Poll = std::function<bool()>;
  using Clock = std::chrono::steady_clock;
  // Often enough that a click or a key is answered at once, rarely enough
  // that a decode does not spend its time in the poll.
  static constexpr std::chrono::milliseconds kDefaultInterval{10};

  // Stops only when asked through requestStop().
  Interrupt() = default;
  // Also asks `poll` (true: stop) at the first check and then at most once
  // per `interval`; an interval of 0 asks at every check.
  explicit Interrupt(Poll poll, std::chrono::milliseconds interval = kDefaultInterval)
      : poll_(std::move(poll)), interval_(interval) {}
  Interrupt(const Interrupt&) = delete;
  Interrupt& operator=(const Interrupt&) = delete;

  // Asked by a decoder between pieces of work: true when it is to stop. Once
  // true it stays true. Called on the decoding thread only.
  bool stop();
  // Any thread: the decode under way stops at its next check.
  void requestStop() { requested_.store(true, std::memory_order_relaxed); }
  bool stopRequested() const { return requested_.load(std::memory_order_relaxed); }
  // How often the poll was asked (tests).
  int polls() const { return polls_; }

 private:
  Poll poll_;
  std::chrono::milliseconds interval_{kDefaultInterval};
  Clock::time_point next_{};
  bool polling_ = false;  // a poll runs: a decode nested inside it asks no further
  int polls_ = 0;
  std::atomic<bool> requested_{false};
};

// Whether `interrupt` (may be null) says stop.
inline bool shouldStop(Interrupt* interrupt) { return interrupt != nullptr && interrupt->stop(); }

// --- work that waits for a decode ---------------------------------------------
// A command run inside a decode's poll that would decode a picture of its own
// waits until the decode is over, so two large pictures are never held at
// once: it hands itself to deferUntilDecodeEnds(), and the owner of the
// decode runs what waits with runDeferredWork() once it has let go of its
// picture. All on the window thread.

// Whether a decode on this thread is serving messages in its poll now.
bool decodeServingMessages();
// Keeps `work` for runDeferredWork().
void deferUntilDecodeEnds(std::function<void()> work);
// Runs (in order) what was kept, unless a decode still serves messages.
void runDeferredWork();

}  // namespace lvx::image
