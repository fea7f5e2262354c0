#pragma once

#include <cstdint>
#include <string>

#include "LatencyHistogram.h"
#include "Scenario.h"

namespace NetLoad {

/// Pairs in rooms of their own exchanging events: how many the server
/// relays per second, and how long each takes from the sender's send to the
/// partner's receipt.
struct RelayResult {
  int Pairs = 0;
  int ReadyPairs = 0;
  double SetupSeconds = 0;
  /// Relayed events per second offered; 0 when senders go as fast as their
  /// window allows.
  double OfferedRate = 0;
  int Window = 0;
  double Seconds = 0;
  std::uint64_t Sent = 0;
  std::uint64_t Relayed = 0;
  LatencyHistogram Latency;
  Busy Usage;
  int Errors = 0;
  int Lost = 0;

  double RelayedPerSecond() const { return Seconds > 0 ? static_cast<double>(Relayed) / Seconds : 0; }
};

/// `rate` relayed events per second in all, or 0 for as many as the server
/// takes with `scenario.Window` events in flight per sender.
RelayResult RunRelay(const Scenario& scenario, int pairs, double rate);
void Report(const std::string& title, const RelayResult& result);

}  // namespace NetLoad
