#pragma once

#include <string>

#include "Scenario.h"

namespace NetLoad {

/// The reference relays the server is compared with, beside the server's own program.
struct References {
  std::string BeastRelay;
  std::string TcpRelay;
};

/// Saturated relay runs of the server and both reference relays, with 8 and
/// with 1 event in flight per sender, `rounds` times each in turn; prints
/// each figure's median and the server's ratios to the references.
/// Then the server alone, paced at half of its median rate with 8 in flight.
void RunComparison(const Scenario& scenario, const References& references, int rounds);

/// The server saturated (8 events in flight) on one thread pinned to the
/// first of the server's processors, and on as many threads as it has
/// processors, `rounds` times each in turn; prints the medians and the ratio.
void RunScaling(const Scenario& scenario, int rounds);

}  // namespace NetLoad
