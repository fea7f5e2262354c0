/*
 * Judges an event by up to two rate limiters in turn, asking the second only once the first has
 * run out.
 */
#include "net/server/EventGate.h"

namespace Net {

EventGate::EventGate(std::uint32_t perSecond, std::uint32_t dropsPerSecond, RateLimiter::Clock::time_point start)
    : events(perSecond, perSecond, start), drops(dropsPerSecond, dropsPerSecond, start) {}

EventGate::Verdict EventGate::Take(RateLimiter::Clock::time_point now) {
  if (events.Take(now)) {
    return Verdict::Pass;
  }
  if (!drops.Take(now)) {
    return Verdict::Flood;
  }
  // Measured from the last refusal sent, so drops in between do not put off the next one.
  if (!lastRefusal || now - *lastRefusal >= std::chrono::seconds(1)) {
    lastRefusal = now;
    return Verdict::Refuse;
  }
  return Verdict::Drop;
}

}  // namespace Net
