/*
 * Tests a limiter that refills with time, and the event gate that grades what comes over the
 * limit. Both are given the time with each Take, so the steps run without waiting and their order
 * matters.
 */
#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "net/server/EventGate.h"
#include "net/server/RateLimiter.h"

namespace Net {
namespace {

using namespace std::chrono_literals;
using Clock = RateLimiter::Clock;

const Clock::time_point START{};

TEST(RateLimiterTest, StartsFullRefillsAtItsRateAndNeverAboveItsBurst) {
  // Two a second with a burst of three: one comes back every 500 ms, so 499 ms is just too early.
  RateLimiter limiter(2.0, 3.0, START);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(limiter.Take(START)) << i;
  }
  EXPECT_FALSE(limiter.Take(START));
  EXPECT_FALSE(limiter.Take(START + 499ms));
  EXPECT_TRUE(limiter.Take(START + 500ms));
  // A long quiet spell fills the bucket to the burst, no further.
  Clock::time_point later = START + 1h;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(limiter.Take(later)) << i;
  }
  EXPECT_FALSE(limiter.Take(later));
}

TEST(RateLimiterTest, ATimeBeforeTheLastAddsNothing) {
  RateLimiter limiter(1.0, 1.0, START + 10s);
  EXPECT_TRUE(limiter.Take(START + 10s));
  // The earlier time must not turn the limiter's clock back either. If it did, the next call would
  // see almost 11 s of refill and pass.
  EXPECT_FALSE(limiter.Take(START));
  EXPECT_FALSE(limiter.Take(START + 10s + 999ms));
  EXPECT_TRUE(limiter.Take(START + 11s));
}

TEST(EventGateTest, ABurstGetsOneRefusalAndFloodingIsTold) {
  using V = EventGate::Verdict;
  struct Step {
    std::chrono::milliseconds At;
    V Expected;
  };
  struct Case {
    const char* Name;
    std::vector<Step> Steps;
  };
  // In the second case 500 ms bring back one event, which passes. At 600 ms only 0.2 is there, and
  // the last refusal is too recent for another, so the event is dropped. At 1100 ms there is 1.2,
  // which passes, and at 1200 ms 0.4 is too little, but a refusal may be sent again.
  const Case cases[] = {
      {"a burst, then a flood", {{0ms, V::Pass}, {0ms, V::Pass}, {0ms, V::Refuse}, {0ms, V::Drop}, {0ms, V::Flood}}},
      {"at most one refusal a second",
       {{0ms, V::Pass},
        {0ms, V::Pass},
        {0ms, V::Refuse},
        {500ms, V::Pass},
        {600ms, V::Drop},
        {1100ms, V::Pass},
        {1200ms, V::Refuse}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EventGate gate(2, 2, START);
    for (std::size_t i = 0; i < c.Steps.size(); ++i) {
      EXPECT_EQ(gate.Take(START + c.Steps[i].At), c.Steps[i].Expected) << "step " << i;
    }
  }
}

}  // namespace
}  // namespace Net
