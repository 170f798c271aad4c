#pragma once
// A message pump for loops that run through many cheap items (a catalog walk,
// a search over a large tree): it serves messages at most once per interval
// and returns at once otherwise. A loop tests its stop flag after every call
// as before; a flag can only change while messages are served, so what it
// sees is the same, and the window still repaints and answers many times a
// second.

#include "platform/ports.h"

#include <chrono>

namespace lvx {

class ThrottledPump : public IMessagePump {
 public:
  static constexpr std::chrono::milliseconds kDefaultInterval{10};

  explicit ThrottledPump(IMessagePump& pump, std::chrono::milliseconds interval = kDefaultInterval)
      : pump_(pump), interval_(interval) {}

  // The first call always serves; later ones once `interval` has passed
  // since the last serving ended.
  void processEvents() override;

 private:
  using Clock = std::chrono::steady_clock;
  IMessagePump& pump_;
  std::chrono::milliseconds interval_;
  Clock::time_point next_{};
};

}  // namespace lvx
