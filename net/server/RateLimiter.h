#pragma once

#include <chrono>
#include <cstdint>

namespace Net {

/// A token bucket: `perSecond` actions a second on average, bursts of up to
/// `perSecond` at once.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RateLimiter(std::uint32_t perSecond);

  /// Whether one more action is allowed at `now`; if so it is counted.
  bool Take(Clock::time_point now);

 private:
  double rate;
  double tokens;
  Clock::time_point last;
};

}  // namespace Net
