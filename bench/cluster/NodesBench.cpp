// bench_nodes: one redis-server and 1, 2 or 4 zentoro-server nodes on this
// machine, each pinned to a processor of its own, and clients of the real
// client library on the other processors. Measures pairings per second
// (players doing what the app does to find an opponent), events relayed
// per second inside rooms, and what a pairing across nodes adds to the
// time a random join takes.
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "NodeProcess.h"
#include "Players.h"
#include "RedisProcess.h"

namespace NodesBench {
namespace {

constexpr int REDIS_CPU = 5;
constexpr int FIRST_NODE_CPU = 1;
constexpr const char* CLIENT_CPUS = "6-14";

struct Options {
  int Rounds = 3;
  int Seconds = 3;
  int SeekersPerNode = 64;
  int PairsPerNode = 32;
  int InFlight = 4;
  int LatencyRounds = 1000;
};

class Cluster {
 public:
  /// `count` nodes sharing a store; 0 for one server alone, without one.
  explicit Cluster(int count) : folder("/tmp/zentoro-bench-nodes-" + std::to_string(getpid())) {
    std::filesystem::create_directories(folder);
    redis = std::make_unique<RedisProcess>(folder);
    if (!redis->Start()) {
      std::fprintf(stderr, "redis-server did not start: %s\n", redis->Error().c_str());
      std::exit(1);
    }
    Pin(redis->Pid(), REDIS_CPU);
    std::string store = "redis://127.0.0.1:" + std::to_string(redis->Port());
    for (int i = 0; i < std::max(count, 1); ++i) {
      std::string id = "n" + std::to_string(i);
      std::vector<std::string> flags = {"--port", "0", "--bind", "127.0.0.1", "--threads", "1", "--log-level", "info",
                                        "--max-events-per-second", "1000000", "--max-dropped-events-per-second",
                                        "1000000", "--max-room-creations-per-minute", "1000000000",
                                        "--max-room-creations-per-minute-per-address", "1000000000"};
      if (count > 0) {
        flags.insert(flags.end(), {"--redis", store, "--node-id", id, "--advertise", "127.0.0.1:0"});
      }
      nodes.push_back(std::make_unique<NodeProcess>(flags, std::to_string(FIRST_NODE_CPU + i),
                                                    (folder / (id + ".log")).string()));
      if (nodes.back()->Port() == 0) {
        std::fprintf(stderr, "node %s did not start\n", id.c_str());
        std::exit(1);
      }
    }
    // Every node lists the others within a beat of the registry.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  }
  ~Cluster() {
    nodes.clear();
    redis.reset();
    std::filesystem::remove_all(folder);
  }

  /// Processor time of all nodes so far, in seconds.
  double CpuSeconds() const {
    double total = 0;
    for (const auto& node : nodes) {
      total += node->CpuSeconds();
    }
    return total;
  }
  std::size_t Count() const { return nodes.size(); }

  /// A series of /metrics added up over the nodes.
  double Total(const std::string& name) const {
    double total = 0;
    for (const auto& node : nodes) {
      total += std::max(0.0, Sample(node->Port(), name));
    }
    return total;
  }

  Net::ConnectionSettings At(int i) const {
    Net::ConnectionSettings settings;
    settings.Host = "127.0.0.1";
    settings.Port = nodes[static_cast<std::size_t>(i) % nodes.size()]->Port();
    return settings;
  }

 private:
  std::filesystem::path folder;
  std::unique_ptr<RedisProcess> redis;
  std::vector<std::unique_ptr<NodeProcess>> nodes;
};

// Services the clients until `done` holds, for at most ten seconds.
bool Until(const std::vector<Net::ServiceClient*>& clients, const std::function<bool()>& done) {
  auto until = Clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (Clock::now() > until) {
      return false;
    }
    for (Net::ServiceClient* client : clients) {
      client->Service();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return true;
}

struct Measured {
  double PerSecond = 0;
  /// Of one node's processor, on average over the nodes.
  double Busy = 0;
};

// Counted over `seconds` after a second of warming up, with how busy the
// nodes were meanwhile.
Measured Rate(const Cluster& cluster, const std::atomic<std::uint64_t>& counter, int seconds) {
  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::uint64_t before = counter.load();
  double cpu = cluster.CpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  double busy = (cluster.CpuSeconds() - cpu) / seconds / static_cast<double>(cluster.Count());
  std::printf("  nodes busy %.0f%% of their processor\n", 100 * busy);
  return {static_cast<double>(counter.load() - before) / seconds, busy};
}

double PairingsPerSecond(const Cluster& cluster, int count, const Options& options, std::uint64_t& failures) {
  Counts counts;
  std::vector<std::unique_ptr<Seeker>> seekers;
  std::vector<Player*> clients;
  // Hosts and joiners alike spread over the nodes.
  for (int i = 0; i < options.SeekersPerNode * count; ++i) {
    seekers.push_back(std::make_unique<Seeker>(counts, i, (i / count) % 2 == 0));
    clients.push_back(seekers.back().get());
  }
  Drivers drivers(clients, 8);
  for (int i = 0; i < static_cast<int>(seekers.size()); ++i) {
    seekers[i]->Client.Connect(cluster.At(i));
  }
  double rate = Rate(cluster, counts.Pairings, options.Seconds).PerSecond;
  drivers.Stop();
  // The clients go before the drivers, whose signals they call.
  seekers.clear();
  failures += counts.Failures;
  double all = cluster.Total("zentoro_pairings_total");
  if (count > 1 && all > 0) {
    std::printf("  %.0f%% of the pairings across nodes\n", 100 * cluster.Total("zentoro_cluster_remote_pairings_total") / all);
  }
  return rate;
}

// Also says how many events a node relays per second of its processor, which
// holds when the clients, not the nodes, are the limit.
Measured EventsPerSecond(const Cluster& cluster, int count, const Options& options, std::uint64_t& failures) {
  Counts counts;
  std::vector<std::unique_ptr<Relayer>> relayers;
  std::vector<Player*> clients;
  for (int i = 0; i < options.PairsPerNode * count; ++i) {
    auto first = std::make_unique<Relayer>(counts, true, options.InFlight);
    auto second = std::make_unique<Relayer>(counts, false, options.InFlight);
    Net::ServiceClient& a = first->Client;
    Net::ServiceClient& b = second->Client;
    std::string room = "relay-" + std::to_string(i);
    a.Connect(cluster.At(i));
    b.Connect(cluster.At(i));
    bool ready = Until({&a, &b}, [&] { return a.IsConnected() && b.IsConnected(); }) &&
                 a.CreateRoom(room, {}) && Until({&a}, [&] { return a.CurrentRoom() != nullptr; }) &&
                 b.JoinRoom(room) && Until({&a, &b}, [&] { return b.CurrentRoom() != nullptr; });
    if (!ready) {
      ++failures;
    }
    clients.push_back(first.get());
    clients.push_back(second.get());
    relayers.push_back(std::move(first));
    relayers.push_back(std::move(second));
  }
  Drivers drivers(clients, 8);
  Measured rate = Rate(cluster, counts.Events, options.Seconds);
  drivers.Stop();
  relayers.clear();
  failures += counts.Failures;
  return rate;
}

double Percentile(std::vector<double> values, double share) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(share * values.size()))];
}

// Milliseconds from a random join to being in the room with the waiting
// player, whose room is on node 0; the joiner connects to node `joinerNode`.
std::vector<double> JoinTimes(const Cluster& cluster, int joinerNode, int rounds) {
  std::vector<double> times;
  Counts counts;
  for (int round = 0; round < rounds; ++round) {
    Seeker waiting(counts, round, true);
    Net::ServiceClient joiner;
    waiting.Client.Connect(cluster.At(0));
    joiner.Connect(cluster.At(joinerNode));
    std::vector<Net::ServiceClient*> both = {&waiting.Client, &joiner};
    if (!Until(both, [&] { return waiting.Client.CurrentRoom() && joiner.IsConnected(); })) {
      continue;
    }
    // Time for the waiting room to be shared.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    auto start = Clock::now();
    joiner.JoinRandomRoom({{"Gametype", std::string("bench")}}, 2);
    if (Until(both, [&] { return joiner.CurrentRoom() != nullptr; })) {
      times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
  }
  return times;
}

// Milliseconds from Connect to the welcome: what following a redirect
// costs at least.
std::vector<double> ConnectTimes(const Cluster& cluster, int rounds) {
  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    Net::ServiceClient client;
    auto start = Clock::now();
    client.Connect(cluster.At(0));
    if (Until({&client}, [&] { return client.IsConnected(); })) {
      times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
  }
  return times;
}

double Median(std::vector<double> values) { return Percentile(std::move(values), 0.5); }

}  // namespace
}  // namespace NodesBench

int main(int argc, char** argv) {
  using namespace NodesBench;
  Options options;
  if (argc > 1) {
    options.Rounds = std::max(1, std::atoi(argv[1]));
  }
  // A second argument runs that many nodes only, for a profile.
  std::vector<int> counts = {0, 1, 2, 4};
  if (argc > 2 && std::atoi(argv[2]) >= 0) {
    counts = {std::atoi(argv[2])};
  }
  // A third sets the players looking for an opponent on each node.
  if (argc > 3) {
    options.SeekersPerNode = std::max(2, std::atoi(argv[3]));
  }
  if (RedisProcess::Program().empty()) {
    std::fprintf(stderr, "redis-server is not installed\n");
    return 1;
  }
  cpu_set_t clientCpus;
  CPU_ZERO(&clientCpus);
  for (int cpu = 6; cpu <= 14; ++cpu) {
    CPU_SET(cpu, &clientCpus);
  }
  sched_setaffinity(0, sizeof(clientCpus), &clientCpus);
  std::printf("nodes on processors %d.., redis on %d, clients on %s\n", FIRST_NODE_CPU, REDIS_CPU, CLIENT_CPUS);

  std::map<int, std::vector<double>> pairings, events, perProcessor;
  std::uint64_t failures = 0;
  for (int round = 1; round <= options.Rounds; ++round) {
    for (int count : counts) {
      Cluster cluster(count);
      int nodes = std::max(count, 1);
      double paired = PairingsPerSecond(cluster, nodes, options, failures);
      Measured relay = EventsPerSecond(cluster, nodes, options, failures);
      double relayed = relay.PerSecond;
      double perBusySecond = relay.Busy > 0 ? relayed / nodes / relay.Busy : 0;
      pairings[count].push_back(paired);
      events[count].push_back(relayed);
      perProcessor[count].push_back(perBusySecond);
      std::printf("round %d, %d node(s)%s: %.0f pairings/s, %.0f events/s (%.0f per node, %.0f per second of a "
                  "node's processor)\n",
                  round, nodes, count == 0 ? " alone, no store" : "", paired, relayed, relayed / nodes, perBusySecond);
      std::fflush(stdout);
    }
  }
  std::printf("\nmedians over %d rounds (disconnects: %llu)\n", options.Rounds,
              static_cast<unsigned long long>(failures));
  for (int count : counts) {
    int nodes = std::max(count, 1);
    std::printf("%d node(s)%s: %.0f pairings/s (%.2fx of one node), %.0f events/s (%.0f per node, %.0f per second "
                "of a node's processor)\n",
                nodes, count == 0 ? " alone" : "", Median(pairings[count]), Median(pairings[count]) / Median(pairings[1]),
                Median(events[count]), Median(events[count]) / nodes, Median(perProcessor[count]));
  }

  Cluster two(2);
  std::vector<double> local = JoinTimes(two, 0, options.LatencyRounds);
  std::vector<double> cross = JoinTimes(two, 1, options.LatencyRounds);
  std::printf("\nrandom join into a waiting room, %zu and %zu joins:\n", local.size(), cross.size());
  std::printf("  same node:    p50 %.3f ms, p99 %.3f ms\n", Percentile(local, 0.5), Percentile(local, 0.99));
  std::printf("  across nodes: p50 %.3f ms, p99 %.3f ms\n", Percentile(cross, 0.5), Percentile(cross, 0.99));
  std::printf("  added:        p50 %.3f ms, p99 %.3f ms\n", Percentile(cross, 0.5) - Percentile(local, 0.5),
              Percentile(cross, 0.99) - Percentile(local, 0.99));
  std::vector<double> connects = ConnectTimes(two, options.LatencyRounds);
  std::printf("  a new connection, to its welcome: p50 %.3f ms, p99 %.3f ms\n", Percentile(connects, 0.5),
              Percentile(connects, 0.99));
  return 0;
}
