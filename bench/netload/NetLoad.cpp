// The server's load generator. Starts zentoro-server as a child process for
// each phase and drives it from a few client threads over loopback: idle
// connections (memory per connection), pairing through random join or
// create (pairings per second), and pairs relaying events as fast as the
// server takes them and at a paced rate (events per second, relay latency).
// The "compare" phase runs the same saturated relay against two reference
// relays of the bench's own (reference/) and prints the ratios.
// It reports figures against the server's targets; it asserts nothing.
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <thread>

#include <CLI/CLI.hpp>

#include "Comparison.h"
#include "IdlePhase.h"
#include "PairingPhase.h"
#include "RelayPhase.h"

namespace {

using namespace NetLoad;

// The idle verdict is given only if at least this many connections were asked for; with
// --connections 5000 the report prints "not tried" and not a miss.
constexpr int TARGET_CONNECTIONS = 10'000;
// Relayed events per second for each server thread. Half of it, 100,000, is also the paced rate
// whose p99 is judged, so changing this figure also changes which --rate value gets that verdict.
constexpr double TARGET_RELAYED = 200'000;
constexpr double TARGET_P99_MS = 2;
// Pairings per second with one to three server threads; ReportTargets switches to the figure below
// from four threads on.
constexpr double TARGET_PAIRINGS = 5'000;
// Four times what four threads paired before the server had a thread per core
// (2,500/s), with four threads or more.
constexpr double TARGET_PAIRINGS_FOUR_THREADS = 10'000;
constexpr double TARGET_KIB = 16;
// The soak limits go to ReportSoak right after the soak run and play no part in ReportTargets.
constexpr double TARGET_SOAK_P999_MS = 10;
constexpr double TARGET_SOAK_MAX_MS = 50;
// The server's default of 30 events a second per client would refuse
// almost all of the load.
constexpr std::uint32_t BENCH_EVENTS_PER_SECOND = 1'000'000;

// Each connection needs a descriptor here and one in the server, which
// inherits the limit.
rlim_t RaiseDescriptorLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  // A process may raise its soft limit up to the hard one without privileges. The limit is read
  // again after setting it, so the number returned and printed is the one in force, even if the
  // call changed nothing.
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  getrlimit(RLIMIT_NOFILE, &limit);
  return limit.rlim_cur;
}

// A taskset-style list ("3", "2-5", "1,4-6") as a processor set; false if it is not one.
bool ParseCpus(const std::string& list, cpu_set_t& set) {
  // The set is cleared first, so a caller can pass the same one for several lists and get only the
  // processors of the last. "1,4-6" sets 1, 4, 5 and 6.
  CPU_ZERO(&set);
  std::size_t at = 0;
  while (at < list.size()) {
    std::size_t end = list.find(',', at);
    std::string part = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
    std::size_t dash = part.find('-');
    try {
      // Without a dash, substr(0, npos) is the whole part and the range is one processor.
      // std::stoi throws when it finds no number, as for the empty part in "1,,2" or before the
      // dash in "-3", and the catch below turns that into false.
      int from = std::stoi(part.substr(0, dash));
      int to = dash == std::string::npos ? from : std::stoi(part.substr(dash + 1));
      // A reversed range such as "5-2" is refused here, and so is a number that cpu_set_t has no
      // bit for; the upper bound also keeps the loop below short.
      if (from < 0 || to < from || to >= CPU_SETSIZE) {
        return false;
      }
      for (int cpu = from; cpu <= to; ++cpu) {
        CPU_SET(cpu, &set);
      }
    } catch (const std::exception&) {
      return false;
    }
    // Moves past the comma, or to the end after the last part. In "1,4-6" the first part ends at
    // 1, so the next starts at 2; that one finds no comma and sets the position to 5, the length,
    // which ends the loop.
    at = end == std::string::npos ? list.size() : end + 1;
  }
  // An empty list never enters the loop and is refused here, because no processor was set.
  return CPU_COUNT(&set) > 0;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// `threads`: the server's I/O threads, each of which can be one processor busy.
std::string Limiter(const Busy& busy, int threads) {
  // Server use is summed over its threads, so it is held against 0.9 for each: four threads count
  // as saturated from 3.6 on. Client use is already an average per thread and is held against 0.9
  // itself.
  bool server = busy.Server >= 0.9 * threads;
  if (server && busy.Clients >= 0.9) {
    return threads == 1 ? "the server thread and the client threads are both saturated"
                        : "the server threads and the client threads are all saturated";
  }
  if (server) {
    return threads == 1 ? "the one server thread is saturated" : "the server threads are all saturated";
  }
  if (busy.Clients >= 0.9) {
    return "the client threads are saturated, not the server";
  }
  return "neither side is saturated: the cores are shared (with each other and other work on the machine)";
}

// What the phases leave for the target report at the end. An empty optional means the phase did
// not run, and its targets are left out. A phase named twice overwrites its optional, while paced
// runs add up in the vector. Compare, scaling and soak store nothing here.
struct Results {
  std::optional<IdleResult> Idle;
  std::optional<PairingResult> Pairing;
  std::optional<RelayResult> Saturated;
  std::vector<RelayResult> Paced;
};

// Prints a verdict for each target that a phase of this run measured. The threads argument must be
// the number the server really ran with, because it divides the relay rate, picks the pairing
// target and scales the saturation test in Limiter.
void ReportTargets(const Scenario& s, const Results& r, int threads) {
  std::printf("\ntargets\n");
  if (r.Idle) {
    // Both halves are needed: every connection wanted was welcomed, and every welcomed one also
    // answered. Connections that opened but went silent make the target a miss.
    bool all = r.Idle->Welcomed == r.Idle->Wanted && r.Idle->Answered == r.Idle->Welcomed;
    std::printf("  %d concurrent connections on one server thread: %s (%d open, %d answered)\n", TARGET_CONNECTIONS,
                s.Connections < TARGET_CONNECTIONS ? "not tried (fewer connections asked for)" : Verdict(all),
                r.Idle->Welcomed, r.Idle->Answered);
    double kib = r.Idle->BytesPerConnection() / 1024;
    std::printf("  under %.0f KiB of server memory per idle connection: %s (%.2f KiB)\n", TARGET_KIB,
                Verdict(kib < TARGET_KIB), kib);
  }
  if (r.Saturated) {
    double rate = r.Saturated->RelayedPerSecond();
    // The target is per thread, so a high total can still miss it: 600,000/s on four threads is
    // 150,000/s each, below 200,000.
    double perThread = rate / threads;
    std::printf("  at least %.0f relayed events/s per server thread: %s (%.0f/s on %d thread(s), %.0f/s each; %s)\n",
                TARGET_RELAYED, Verdict(perThread >= TARGET_RELAYED), rate, threads, perThread,
                Limiter(r.Saturated->Usage, threads).c_str());
  }
  // The comparison of doubles is exact, which works because both sides are plain whole numbers:
  // --rate 100000 matches, 100001 does not. Without a match no p99 verdict is printed, and if
  // several runs match, the first is judged.
  auto atHalf = std::find_if(r.Paced.begin(), r.Paced.end(),
                             [](const RelayResult& run) { return run.OfferedRate == TARGET_RELAYED / 2; });
  if (atHalf != r.Paced.end()) {
    // Latencies are recorded in microseconds, so dividing by 1000 gives the milliseconds of the
    // target.
    double p99 = atHalf->Latency.Percentile(0.99) / 1000;
    std::printf("  p99 under %.0f ms at %.0f events/s: %s (p99 %.3f ms, %.0f relayed/s; %s)\n", TARGET_P99_MS,
                TARGET_RELAYED / 2, Verdict(p99 < TARGET_P99_MS), p99, atHalf->RelayedPerSecond(),
                Limiter(atHalf->Usage, threads).c_str());
  }
  // Every paced run is listed here without a verdict, to show how latency grows with the rate. The
  // busy figure is the server's total, so it can pass 100% with several threads.
  for (const RelayResult& run : r.Paced) {
    std::printf("    paced at %.0f/s: %.0f relayed/s, p50 %.3f ms, p99 %.3f ms, server thread %.0f%% busy\n",
                run.OfferedRate, run.RelayedPerSecond(), run.Latency.Percentile(0.5) / 1000,
                run.Latency.Percentile(0.99) / 1000, run.Usage.Server * 100);
  }
  if (r.Pairing) {
    double rate = r.Pairing->PairingsPerSecond();
    double target = threads >= 4 ? TARGET_PAIRINGS_FOUR_THREADS : TARGET_PAIRINGS;
    std::printf("  at least %.0f pairings/s on %d server thread(s): %s (%.0f/s; %s)\n", target, threads,
                Verdict(rate >= target), rate, Limiter(r.Pairing->Usage, threads).c_str());
  }
}

}  // namespace

// Sets defaults, lets the command line override them, turns the result into one Scenario and runs
// the named phases one after another before judging the targets. A processor list that cannot be
// parsed ends it with 2; a missed target does not change the exit code.
int main(int argc, char** argv) {
  Scenario scenario;
  scenario.ServerProgram = std::string(ZENTORO_BINARY_DIR) + "/zentoro-server";
  std::uint32_t eventsPerSecond = BENCH_EVENTS_PER_SECOND;
  // Run when --phases is not given. Compare, scaling and soak have to be asked for by name.
  std::vector<std::string> phases{"idle", "pairing", "saturated", "paced"};
  References references{std::string(ZENTORO_BINARY_DIR) + "/bench/netload_beast_relay",
                        std::string(ZENTORO_BINARY_DIR) + "/bench/netload_tcp_relay"};
  int rounds = 3;
  std::string clientCpus;
  int serverThreads = 1;
  std::string reference;
  double soakSeconds = 600;

  CLI::App app{"netload: load generator for zentoro-server"};
  app.add_option("--server", scenario.ServerProgram, "the zentoro-server program")->capture_default_str();
  app.add_option("--client-threads", scenario.ClientThreads, "client I/O threads")
      ->capture_default_str()
      ->check(CLI::Range(1, 64));
  app.add_option("--connections", scenario.Connections, "idle connections")
      ->capture_default_str()
      ->check(CLI::Range(1, 1'000'000));
  app.add_option("--pairing-clients", scenario.PairingClients, "clients that pair up by random join or create")
      ->capture_default_str()
      ->check(CLI::Range(2, 1'000'000));
  app.add_option("--pairs", scenario.Pairs, "pairs relaying events, each in its own room")
      ->capture_default_str()
      ->check(CLI::Range(1, 500'000));
  app.add_option("--rate", scenario.Rates, "relayed events per second in all, one paced run for each value")
      ->capture_default_str()
      ->check(CLI::Range(1.0, 1e8));
  app.add_option("--duration", scenario.Seconds, "seconds measured in each relay run")
      ->capture_default_str()
      ->check(CLI::Range(0.1, 600.0));
  app.add_option("--warmup", scenario.WarmupSeconds, "seconds of sending before each relay measurement")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 60.0));
  app.add_option("--player-ttl-ms", scenario.PlayerTtlMs,
                 "player time-to-live of the relay's rooms; above 0 each keeps an event log of 2,000 events at most")
      ->capture_default_str();
  app.add_option("--window", scenario.Window, "events a sender may have on the way to its partner")
      ->capture_default_str()
      ->check(CLI::Range(1, 100'000));
  app.add_option("--concurrency", scenario.Concurrency, "clients in their setup at once")
      ->capture_default_str()
      ->check(CLI::Range(1, 100'000));
  app.add_option("--max-events-per-second", eventsPerSecond, "the server's per-client event limit for the runs")
      ->capture_default_str()
      ->check(CLI::Range(1u, 1u << 30));
  app.add_option("--phases", phases, "phases to run, in this order")
      ->capture_default_str()
      ->check(CLI::IsMember({"idle", "pairing", "saturated", "paced", "compare", "scaling", "soak"}));
  double soakRate = 0;
  SoakOptions soak;
  // Set before the option is declared, because capture_default_str takes the value the variable
  // holds at that moment for the help text.
  soak.IdleConnections = 5000;
  app.add_option("--soak-rate", soakRate, "soak: relayed events per second in all; 0 for half of a saturated run's")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 1e8));
  app.add_option("--soak-idle", soak.IdleConnections, "soak: idle connections beside the pairs")
      ->capture_default_str()
      ->check(CLI::Range(0, 1'000'000));
  app.add_option("--soak-seconds", soakSeconds, "soak: seconds measured")
      ->capture_default_str()
      ->check(CLI::Range(1.0, 86400.0));
  app.add_option("--sample-seconds", soak.WindowSeconds, "soak: length of each window")
      ->capture_default_str()
      ->check(CLI::Range(1.0, 3600.0));
  app.add_option("--rounds", rounds, "compare: runs of each server, in turn, whose medians are reported")
      ->capture_default_str()
      ->check(CLI::Range(1, 100));
  app.add_option("--server-threads", serverThreads,
                 "the server's I/O threads (--threads); 0 passes no flag, for a server that has none")
      ->capture_default_str()
      ->check(CLI::Range(0, 1024));
  app.add_option("--reference", reference,
                 "run the phases against a reference relay instead of the server (relay phases only)")
      ->check(CLI::IsMember({"beast", "tcp"}));
  app.add_option("--server-cpus", scenario.ServerCpus, "processors the server runs on, as taskset takes them (\"3\", \"2-5\")");
  app.add_option("--client-cpus", clientCpus, "processors the client threads run on, in the same form");
  // Returns from main by itself for --help or a bad argument. What follows depends on parsed
  // values and so has to stay below it.
  CLI11_PARSE(app, argc, argv);
  scenario.ServerFlags = {"--max-events-per-second", std::to_string(eventsPerSecond)};
  if (serverThreads > 0) {
    scenario.ServerFlags.insert(scenario.ServerFlags.end(), {"--threads", std::to_string(serverThreads)});
  }
  // A reference relay takes the server's place for the whole run, so this comes after the server's
  // flags are built and discards them, along with any --server path. The transport must match the
  // relay: the "tcp" one speaks length-prefixed messages, not WebSocket.
  if (!reference.empty()) {
    scenario.ServerProgram = reference == "beast" ? references.BeastRelay : references.TcpRelay;
    scenario.ServerTransport = reference == "beast" ? Transport::WebSocket : Transport::Framed;
    scenario.ServerFlags = {};
  }
  cpu_set_t cpus;
  // Only checks the list, so that a typing error stops the run before anything starts; the
  // scenario carries the text itself. The parsed set is free to be reused for the clients below.
  if (!scenario.ServerCpus.empty() && !ParseCpus(scenario.ServerCpus, cpus)) {
    std::fprintf(stderr, "netload: --server-cpus \"%s\" is not a processor list\n", scenario.ServerCpus.c_str());
    return 2;
  }
  if (!clientCpus.empty()) {
    if (!ParseCpus(clientCpus, cpus)) {
      std::fprintf(stderr, "netload: --client-cpus \"%s\" is not a processor list\n", clientCpus.c_str());
      return 2;
    }
    // Pid 0 means the calling thread. On Linux, threads created later inherit its processor set,
    // so this has to happen before a phase starts its client threads.
    sched_setaffinity(0, sizeof cpus, &cpus);
  }

  rlim_t descriptors = RaiseDescriptorLimit();
  std::printf("netload: %s, %s server thread(s) on processors %s, %d client threads, %u processors visible, "
              "%llu descriptors\n",
              scenario.ServerProgram.c_str(), serverThreads > 0 ? std::to_string(serverThreads).c_str() : "default",
              scenario.ServerCpus.empty() ? "any" : scenario.ServerCpus.c_str(), scenario.ClientThreads,
              std::thread::hardware_concurrency(), static_cast<unsigned long long>(descriptors));
  std::printf("server limits: max-events-per-second %u (default 30) so the load is not refused; the rest default\n\n",
              eventsPerSecond);
  // Output to a file or pipe is buffered in full, so without this and the flush after each phase a
  // long run would show nothing until much later.
  std::fflush(stdout);

  Results results;
  for (const std::string& phase : phases) {
    if (phase == "idle") {
      results.Idle = RunIdle(scenario);
      Report(*results.Idle);
    } else if (phase == "pairing") {
      results.Pairing = RunPairing(scenario);
      Report(*results.Pairing);
    } else if (phase == "compare") {
      RunComparison(scenario, references, rounds);
    } else if (phase == "soak") {
      // A copy, so that the soak's long duration does not carry over to phases that follow it.
      Scenario run = scenario;
      double rate = soakRate;
      if (rate == 0) {
        // The calibration run uses the original scenario and so lasts --duration, not
        // --soak-seconds. Rate 0 means as fast as the window allows: if that gives 180,000/s, the
        // soak is paced at 90,000/s.
        rate = RunRelay(scenario, scenario.Pairs, 0).RelayedPerSecond() / 2;
        std::printf("soak: half of saturation is %.0f relayed events/s\n", rate);
      }
      run.Seconds = soakSeconds;
      RelayResult soaked = RunRelay(run, run.Pairs, rate, &soak);
      Report("soak at " + std::to_string(static_cast<long>(rate)) + " events/s (" + std::to_string(run.Pairs) +
                 " pairs)",
             soaked);
      ReportSoak(soaked, TARGET_SOAK_P999_MS, TARGET_SOAK_MAX_MS);
    } else if (phase == "scaling") {
      RunScaling(scenario, rounds);
    } else if (phase == "saturated") {
      results.Saturated = RunRelay(scenario, scenario.Pairs, 0);
      Report("relay, as fast as the server takes it (" + std::to_string(scenario.Pairs) + " pairs)",
             *results.Saturated);
    } else {
      // Only "paced" can get here, because the option check admits no other names. A phase name
      // added to that check needs its own branch above, or it would run as a paced relay.
      for (double rate : scenario.Rates) {
        results.Paced.push_back(RunRelay(scenario, scenario.Pairs, rate));
        Report("relay at a paced rate (" + std::to_string(scenario.Pairs) + " pairs)", results.Paced.back());
      }
    }
    std::fflush(stdout);
  }
  // The reference relays run on one thread whatever was asked.
  int threads = !reference.empty() ? 1
                : serverThreads > 0 ? serverThreads
                                    : static_cast<int>(std::thread::hardware_concurrency());
  // With --server-threads 0 the count passed is the number of processors visible to this process,
  // standing for a server that picks its own.
  ReportTargets(scenario, results, threads);
  return 0;
}
