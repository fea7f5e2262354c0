#pragma once

#include <cstdint>
#include <optional>

#include "net/server/RateLimiter.h"

namespace Net {

/// Decides about each event a client raises. Events pass while the client
/// keeps to its rate. Past it they are dropped: the first drop in a second is
/// answered with one refusal, the rest go without a word, so a burst costs
/// the server one answer. A client whose drops go faster than the drop rate
/// keeps flooding and is to be closed.
class EventGate {
 public:
  enum class Verdict { Pass, Refuse, Drop, Flood };

  EventGate(std::uint32_t perSecond, std::uint32_t dropsPerSecond, RateLimiter::Clock::time_point start);

  Verdict Take(RateLimiter::Clock::time_point now);

 private:
  RateLimiter events;
  RateLimiter drops;
  std::optional<RateLimiter::Clock::time_point> lastRefusal;
};

}  // namespace Net
