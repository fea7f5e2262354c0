#pragma once

#include <chrono>
#include <cstdint>

namespace Net {

/// A token bucket: `perSecond` actions a second on average, in bursts of up
/// to `burst` at once. It starts full.
class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  RateLimiter(double perSecond, double burst, Clock::time_point start);

  /// Whether one more action is allowed at `now`; if so it is counted.
  bool Take(Clock::time_point now);
  /// Whether Take would allow one at `now`, counting nothing.
  bool Ready(Clock::time_point now) const;

 private:
  double rate;
  double burst;
  // Tokens at `at`, had nothing been taken since the last Take.
  double TokensAt(Clock::time_point at) const;

  double tokens;
  Clock::time_point last;
};

}  // namespace Net
