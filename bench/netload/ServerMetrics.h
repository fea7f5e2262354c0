#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace NetLoad {

/// The server's histogram of its event loop's turns, as /metrics gives it:
/// the upper bounds in seconds (the last is infinite) and the cumulative
/// count under each.
struct LoopTurns {
  std::vector<double> Bounds;
  std::vector<std::uint64_t> Counts;

  bool Empty() const { return Counts.empty(); }
  /// The turns of `later` that came after this reading: how many took over
  /// `seconds`, and the bound of the slowest bucket that got any (0 for none).
  std::uint64_t Over(const LoopTurns& later, double seconds) const;
  double Slowest(const LoopTurns& later) const;
};

/// GET /metrics from the server on loopback; empty when it does not answer
/// (the reference relays have none).
LoopTurns ReadLoopTurns(std::uint16_t port);

/// Time the threads of process `pid` were ready to run but waited for a
/// processor (the scheduler's run-queue delay), in seconds.
double RunQueueSeconds(int pid);

/// The system's load average over the last minute.
double LoadAverage();

}  // namespace NetLoad
