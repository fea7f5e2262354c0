#include "net/server/RateLimiter.h"

#include <algorithm>

namespace Net {

RateLimiter::RateLimiter(double perSecond, double burst, Clock::time_point start)
    : rate(perSecond), burst(burst), tokens(burst), last(start) {}

bool RateLimiter::Take(Clock::time_point now) {
  std::chrono::duration<double> elapsed = now - last;
  last = std::max(last, now);
  tokens = std::min(burst, tokens + std::max(elapsed.count(), 0.0) * rate);
  if (tokens < 1.0) {
    return false;
  }
  tokens -= 1.0;
  return true;
}

}  // namespace Net
