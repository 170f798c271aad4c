#include "platform/image/interrupt.h"

#include <utility>
#include <vector>

namespace lvx::image {
namespace {

thread_local int servingPolls = 0;
thread_local std::vector<std::function<void()>> deferred;

}  // namespace

bool decodeServingMessages() { return servingPolls > 0; }

void deferUntilDecodeEnds(std::function<void()> work) { deferred.push_back(std::move(work)); }

void runDeferredWork() {
  // Work run here may defer more (it decodes, and serves messages): the loop
  // takes it too.
  while (!deferred.empty() && !decodeServingMessages()) {
    std::vector<std::function<void()>> now;
    now.swap(deferred);
    for (auto& work : now) work();
  }
}

bool Interrupt::stop() {
  if (stopRequested()) return true;
  if (!poll_ || polling_) return false;
  const Clock::time_point now = interval_.count() > 0 ? Clock::now() : Clock::time_point{};
  if (polls_ > 0 && now < next_) return false;
  ++polls_;
  polling_ = true;
  ++servingPolls;
  const bool stop = poll_();
  --servingPolls;
  polling_ = false;
  // The interval counts from the end of the poll: a poll that served a long
  // nested command does not make the next check poll at once.
  if (interval_.count() > 0) next_ = Clock::now() + interval_;
  if (stop) requestStop();
  return stop;
}

}  // namespace lvx::image
