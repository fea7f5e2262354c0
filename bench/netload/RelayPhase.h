#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
  /// The share of the measured time the server's threads, in all, waited
  /// for a processor: above a few percent, other work took its processors.
  double ServerWaiting = 0;
  int Errors = 0;
  int Lost = 0;
  std::uint64_t Missing = 0;
  std::uint64_t OutOfOrder = 0;
  /// A soak's windows, in order: latencies, events relayed, the server's
  /// resident memory at the window's end and its busy share.
  std::vector<LatencyHistogram> Windows;
  std::vector<std::uint64_t> WindowRelayed;
  std::vector<std::size_t> WindowServerBytes;
  std::vector<Busy> WindowUsage;
  /// Per window: the machine's load average at its end, the server's loop
  /// turns over 5 ms and the bound of its slowest turn's bucket (seconds).
  std::vector<double> WindowLoad;
  std::vector<std::uint64_t> WindowLongTurns;
  std::vector<double> WindowSlowestTurn;
  /// Seconds the server's threads, and the load generator's, waited for a
  /// processor in each window.
  std::vector<double> WindowWaiting;
  std::vector<double> WindowClientsWaiting;
  double WindowSeconds = 0;
  int IdleWanted = 0;
  int IdleOpen = 0;

  double RelayedPerSecond() const { return Seconds > 0 ? static_cast<double>(Relayed) / Seconds : 0; }
};

/// What makes a relay run a soak: connections left idle beside the pairs,
/// and a measurement cut into windows.
struct SoakOptions {
  int IdleConnections = 0;
  double WindowSeconds = 30;
};

/// `rate` relayed events per second in all, or 0 for as many as the server
/// takes with `scenario.Window` events in flight per sender. With `soak`,
/// its idle connections are opened first and the measurement is windowed.
RelayResult RunRelay(const Scenario& scenario, int pairs, double rate, const SoakOptions* soak = nullptr);
void Report(const std::string& title, const RelayResult& result);
/// Each window of a soak, and whether every one met the latency targets.
void ReportSoak(const RelayResult& result, double p999LimitMs, double maxLimitMs);

}  // namespace NetLoad
