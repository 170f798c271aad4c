#include "platform/image/interrupt.h"

namespace lvx::image {

bool Interrupt::stop() {
  if (stopRequested()) return true;
  if (!poll_ || polling_) return false;
  const Clock::time_point now = interval_.count() > 0 ? Clock::now() : Clock::time_point{};
  if (polls_ > 0 && now < next_) return false;
  ++polls_;
  polling_ = true;
  const bool stop = poll_();
  polling_ = false;
  // The interval counts from the end of the poll: a poll that served a long
  // nested command does not make the next check poll at once.
  if (interval_.count() > 0) next_ = Clock::now() + interval_;
  if (stop) requestStop();
  return stop;
}

}  // namespace lvx::image
