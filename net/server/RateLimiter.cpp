#include "net/server/RateLimiter.h"

#include <algorithm>

namespace Net {

RateLimiter::RateLimiter(std::uint32_t perSecond) : rate(perSecond), tokens(perSecond), last(Clock::now()) {}

bool RateLimiter::Take(Clock::time_point now) {
  std::chrono::duration<double> elapsed = now - last;
  last = now;
  tokens = std::min(rate, tokens + elapsed.count() * rate);
  if (tokens < 1.0) {
    return false;
  }
  tokens -= 1.0;
  return true;
}

}  // namespace Net
