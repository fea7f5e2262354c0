#include "Comparison.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "RelayPhase.h"

namespace NetLoad {

namespace {

constexpr std::array<int, 2> WINDOWS = {8, 1};

double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Target {
  const char* Name;
  Scenario Run;
  std::vector<double> Rates;
  std::vector<double> P99s;
  std::vector<double> Busy;
};

}  // namespace

void RunComparison(const Scenario& scenario, const References& references, int rounds) {
  std::printf("comparison: %d pairs, saturated, %d round(s) of each; server cpus %s\n", scenario.Pairs, rounds,
              scenario.ServerCpus.empty() ? "any" : scenario.ServerCpus.c_str());
  for (int window : WINDOWS) {
    Scenario base = scenario;
    base.Window = window;
    Scenario beast = base;
    beast.ServerProgram = references.BeastRelay;
    beast.ServerFlags = {};
    Scenario tcp = beast;
    tcp.ServerProgram = references.TcpRelay;
    tcp.ServerTransport = Transport::Framed;
    std::array<Target, 3> targets{Target{"zentoro-server", base, {}, {}, {}},
                                  Target{"Beast relay", beast, {}, {}, {}}, Target{"raw TCP relay", tcp, {}, {}, {}}};
    std::vector<double> toBeast;
    std::vector<double> toTcp;
    for (int round = 0; round < rounds; ++round) {
      for (Target& target : targets) {
        RelayResult result = RunRelay(target.Run, target.Run.Pairs, 0);
        target.Rates.push_back(result.RelayedPerSecond());
        target.P99s.push_back(result.Latency.Percentile(0.99) / 1000);
        target.Busy.push_back(result.Usage.Server);
        std::printf("  window %d, round %d, %-15s %9.0f relayed/s, p99 %7.3f ms, server %3.0f%% busy, clients %3.0f%%%s\n",
                    window, round + 1, target.Name, result.RelayedPerSecond(), target.P99s.back(),
                    result.Usage.Server * 100, result.Usage.Clients * 100,
                    result.Lost || result.Errors || result.ReadyPairs < result.Pairs ? " (pairs lost or refused)" : "");
        std::fflush(stdout);
      }
      toBeast.push_back(targets[1].Rates.back() > 0 ? targets[0].Rates.back() / targets[1].Rates.back() : 0);
      toTcp.push_back(targets[2].Rates.back() > 0 ? targets[0].Rates.back() / targets[2].Rates.back() : 0);
    }
    std::printf("window %d, medians:\n", window);
    for (const Target& target : targets) {
      std::printf("  %-15s %9.0f relayed/s, p99 %7.3f ms, server %3.0f%% busy\n", target.Name, Median(target.Rates),
                  Median(target.P99s), Median(target.Busy) * 100);
    }
    std::printf("  ours / Beast relay %.2fx, ours / raw TCP relay %.2fx (medians of each round's ratio)\n\n",
                Median(toBeast), Median(toTcp));
    std::fflush(stdout);
  }
}

}  // namespace NetLoad
