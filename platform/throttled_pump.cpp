#include "platform/throttled_pump.h"

namespace lvx {

void ThrottledPump::processEvents() {
  if (Clock::now() < next_) return;
  pump_.processEvents();
  // Measured after serving: a long nested handler (a whole folder load run
  // inside) does not leave the loop owing a burst of servings.
  next_ = Clock::now() + interval_;
}

}  // namespace lvx
