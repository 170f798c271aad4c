// The pump of long loops: the first call serves, then at most one serving per
// interval; every serving happens in a call, never behind the loop's back.

#include "platform/throttled_pump.h"

#include "support/fakes.h"

#include <gtest/gtest.h>

#include <thread>

namespace lvx {
namespace {

TEST(ThrottledPump, ServesTheFirstCallThenOncePerInterval) {
  test::ScriptedPump inner;
  ThrottledPump pump(inner, std::chrono::seconds(30));
  pump.processEvents();
  EXPECT_EQ(inner.calls(), 1);
  for (int i = 0; i < 1000; ++i) pump.processEvents();
  EXPECT_EQ(inner.calls(), 1);

  test::ScriptedPump later;
  ThrottledPump shortInterval(later, std::chrono::milliseconds(1));
  shortInterval.processEvents();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  shortInterval.processEvents();
  EXPECT_EQ(later.calls(), 2);

  test::ScriptedPump every;
  ThrottledPump unthrottled(every, std::chrono::milliseconds(0));
  for (int i = 0; i < 5; ++i) unthrottled.processEvents();
  EXPECT_EQ(every.calls(), 5);
}

}  // namespace
}  // namespace lvx
