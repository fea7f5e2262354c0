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
void RunComparison(const Scenario& scenario, const References& references, int rounds);

}  // namespace NetLoad
