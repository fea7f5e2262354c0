/*
 * Works out a token bucket's refill from the time elapsed at each call, so it needs no timer.
 */
#include "net/server/RateLimiter.h"

#include <algorithm>

namespace Net {

RateLimiter::RateLimiter(double perSecond, double burst, Clock::time_point start)
    : rate(perSecond), burst(burst), tokens(burst), last(start) {}

double RateLimiter::TokensAt(Clock::time_point at) const {
  std::chrono::duration<double> elapsed = at - last;
  // An `at` before the last Take adds nothing, and a long idle time fills up to `burst`.
  return std::min(burst, tokens + std::max(elapsed.count(), 0.0) * rate);
}

bool RateLimiter::Ready(Clock::time_point now) const { return TokensAt(now) >= 1.0; }

bool RateLimiter::Take(Clock::time_point now) {
  tokens = TokensAt(now);
  last = std::max(last, now);
  if (tokens < 1.0) {
    return false;
  }
  tokens -= 1.0;
  return true;
}

}  // namespace Net
