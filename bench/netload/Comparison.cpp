/*
 * Runs the relay load repeatedly against several server set-ups and prints medians. RunComparison
 * takes turns between three targets in each round, keeps each run's figures in its Target and the
 * round's ratios in separate lists, and uses the first window's median rate to pace one more run.
 * RunScaling takes turns in the same way between two set-ups of one program that differ in
 * processors and thread count.
 */
#include "Comparison.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "RelayPhase.h"

namespace NetLoad {

namespace {

// The order matters: the front entry is also the window of the paced run and of RunScaling.
constexpr std::array<int, 2> WINDOWS = {8, 1};

// Takes a copy because it sorts. An even count averages the middle two, so {4, 1, 3, 2} gives 2.5.
// No values, as after zero rounds, give 0.
double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One server set-up with its results. Each list gains one entry per round, so back() belongs to
// the current round.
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
    // Copied from the Beast scenario, so it too starts without the server's own flags.
    Scenario tcp = beast;
    tcp.ServerProgram = references.TcpRelay;
    tcp.ServerTransport = Transport::Framed;
    // The ratios and the pacing below pick targets by index, so the server must stay first and the
    // references in this order.
    std::array<Target, 3> targets{Target{"zentoro-server", base, {}, {}, {}},
                                  Target{"Beast relay", beast, {}, {}, {}}, Target{"raw TCP relay", tcp, {}, {}, {}}};
    // Ratios are taken within a round, so a round that is slow for all targets distorts them
    // little. Their median can differ from the quotient of the medians: rates 100, 200, 300
    // against 100, 100, 300 give ratios 1, 2, 1 and a median of 1, not 2.
    std::vector<double> toBeast;
    std::vector<double> toTcp;
    for (int round = 0; round < rounds; ++round) {
      for (Target& target : targets) {
        // The last argument is the rate to pace at; 0 leaves the run saturated.
        RelayResult result = RunRelay(target.Run, target.Run.Pairs, 0);
        target.Rates.push_back(result.RelayedPerSecond());
        target.P99s.push_back(result.Latency.Percentile(0.99) / 1000);
        target.Busy.push_back(result.Usage.Server);
        std::printf("  window %d, round %d, %-15s %9.0f relayed/s, p99 %7.3f ms, server %3.0f%% busy (%.0f%% waiting), "
                    "clients %3.0f%%%s\n",
                    window, round + 1, target.Name, result.RelayedPerSecond(), target.P99s.back(),
                    result.Usage.Server * 100, result.ServerWaiting * 100, result.Usage.Clients * 100,
                    result.Lost || result.Errors || result.ReadyPairs < result.Pairs ? " (pairs lost or refused)" : "");
        std::fflush(stdout);
      }
      // A reference that relayed nothing gives a ratio of 0 instead of a division by zero.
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
    if (window == WINDOWS.front()) {
      // Needs the rates of all rounds, so it follows the loop: a median of 80,000/s paces the
      // extra run at 40,000/s.
      double half = Median(targets[0].Rates) / 2;
      RelayResult paced = RunRelay(base, base.Pairs, half);
      std::printf("zentoro-server paced at half of that (%.0f/s): %.0f relayed/s, p50 %.3f ms, p99 %.3f ms, "
                  "p99.9 %.3f ms, server %.0f%% busy\n\n",
                  half, paced.RelayedPerSecond(), paced.Latency.Percentile(0.5) / 1000,
                  paced.Latency.Percentile(0.99) / 1000, paced.Latency.Percentile(0.999) / 1000,
                  paced.Usage.Server * 100);
      std::fflush(stdout);
    }
  }
}

namespace {

// The first processor of a taskset list, and how many it names.
std::pair<std::string, int> FirstAndCount(const std::string& list) {
  // For "0-3,8" the range adds 3 - 0 + 1 = 4 and the single processor 1, so the result is "0" and
  // 5.
  int count = 0;
  std::size_t at = 0;
  while (at < list.size()) {
    // After the last comma find gives npos, which min turns into the end of the list.
    std::size_t end = std::min(list.find(',', at), list.size());
    std::string part = list.substr(at, end - at);
    std::size_t dash = part.find('-');
    count += dash == std::string::npos ? 1 : std::stoi(part.substr(dash + 1)) - std::stoi(part.substr(0, dash)) + 1;
    at = end + 1;
  }
  std::string first = list.substr(0, std::min(list.find(','), list.find('-')));
  return {first, count};
}

// The flags with the thread count set to `threads`.
std::vector<std::string> WithThreads(std::vector<std::string> flags, int threads) {
  // The --threads found here goes together with its value, then the new pair is appended:
  // {"--threads", "4", "-x"} with 1 becomes {"-x", "--threads", "1"}.
  auto given = std::find(flags.begin(), flags.end(), "--threads");
  if (given != flags.end()) {
    flags.erase(given, given + 2);
  }
  flags.insert(flags.end(), {"--threads", std::to_string(threads)});
  return flags;
}

}  // namespace

void RunScaling(const Scenario& scenario, int rounds) {
  if (scenario.ServerCpus.empty()) {
    std::printf("scaling: needs --server-cpus, the processors the server may use\n");
    return;
  }
  auto [first, count] = FirstAndCount(scenario.ServerCpus);
  Scenario one = scenario;
  one.Window = WINDOWS.front();
  one.ServerCpus = first;
  one.ServerFlags = WithThreads(scenario.ServerFlags, 1);
  // Copied from the one-thread scenario so that both share the window and differ only in
  // processors and thread count.
  Scenario many = one;
  many.ServerCpus = scenario.ServerCpus;
  many.ServerFlags = WithThreads(scenario.ServerFlags, count);
  std::printf("scaling: %d pairs, saturated, window %d; 1 thread on processor %s, %d on %s\n", scenario.Pairs,
              one.Window, first.c_str(), count, scenario.ServerCpus.c_str());
  std::vector<double> oneRates;
  std::vector<double> manyRates;
  std::vector<double> ratios;
  for (int round = 0; round < rounds; ++round) {
    // The pairs hold pointers, so results land in the outer lists although each pair is copied.
    for (auto [run, rates] : {std::pair{&one, &oneRates}, std::pair{&many, &manyRates}}) {
      RelayResult result = RunRelay(*run, run->Pairs, 0);
      rates->push_back(result.RelayedPerSecond());
      std::printf("  round %d, %s: %9.0f relayed/s, p99 %7.3f ms, server %3.0f%% busy, %3.0f%% waiting for a "
                  "processor, clients %3.0f%%\n",
                  round + 1, run == &one ? "1 thread " : "N threads", result.RelayedPerSecond(),
                  result.Latency.Percentile(0.99) / 1000, result.Usage.Server * 100, result.ServerWaiting * 100,
                  result.Usage.Clients * 100);
      std::fflush(stdout);
    }
    ratios.push_back(oneRates.back() > 0 ? manyRates.back() / oneRates.back() : 0);
  }
  // The last figure is the median of the per-round ratios, not the quotient of the two medians
  // printed before it.
  std::printf("medians: 1 thread %.0f relayed/s, %d threads %.0f relayed/s: %.2fx\n\n", Median(oneRates), count,
              Median(manyRates), Median(ratios));
  std::fflush(stdout);
}

}  // namespace NetLoad
