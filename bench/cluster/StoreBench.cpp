// The shared store as the nodes use it, against a redis-server of its own on
// a free loopback port: one command's round trip, commands kept in flight,
// and a whole cross-node pairing through the shared queue.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include <boost/asio/io_context.hpp>

#include "RedisProcess.h"
#include "net/cluster/NodeRegistry.h"
#include "net/cluster/SharedQueue.h"
#include "net/cluster/StoreLink.h"

namespace {

using namespace Net::Cluster;

// Set in main before the benchmarks run and reset after they end; Address reads the port from it,
// so no benchmark can run without it.
std::unique_ptr<RedisProcess> store;

StoreAddress Address() { return {"127.0.0.1", store->Port(), 0}; }

// Runs one handler at a time and looks at `done` after each, which a handler sets through the
// caller's reference. The restart is needed because a context that has run out of work stays
// stopped, and run_one would then return at once without running anything. There is no time limit:
// a callback that never sets `done` keeps this looping.
void RunUntil(boost::asio::io_context& io, const bool& done) {
  while (!done) {
    io.restart();
    io.run_one();
  }
}

void Connect(boost::asio::io_context& io, StoreLink& link) {
  link.Start();
  while (link.State() != LinkState::Connected) {
    io.restart();
    io.run_one();
  }
}

void BM_RoundTrip(benchmark::State& state) {
  boost::asio::io_context io;
  StoreLink link(io, Address());
  Connect(io, link);
  for (auto _ : state) {
    bool done = false;
    // The callback writes to a local of this iteration, so the iteration must not end before the
    // reply has come; RunUntil sees to that.
    link.Send({"PING"}, [&done](StoreReply) { done = true; });
    RunUntil(io, done);
  }
  state.counters["median_us"] = static_cast<double>(link.Latency().Median.count());
}
// Real time, because the thread mostly waits for another process and CPU time would leave that
// wait out.
BENCHMARK(BM_RoundTrip)->UseRealTime();

// Commands kept in flight on one link, as a busy node thread sends them.
void BM_InFlight(benchmark::State& state) {
  boost::asio::io_context io;
  StoreLink link(io, Address());
  Connect(io, link);
  const int depth = static_cast<int>(state.range(0));
  for (auto _ : state) {
    int answered = 0;
    bool done = false;
    for (int i = 0; i < depth; ++i) {
      // Every reply assigns `done`, but only the last one makes it true: at depth 16, replies 1 to
      // 15 write false and the 16th writes true. No callback is then left holding a reference to
      // this iteration's locals.
      link.Send({"INCR", "bench"}, [&, depth](StoreReply) { done = ++answered == depth; });
    }
    RunUntil(io, done);
  }
  state.SetItemsProcessed(state.iterations() * depth);
}
BENCHMARK(BM_InFlight)->Arg(16)->Arg(256)->UseRealTime();

// One cross-node pairing, one after another: node A adds its player, node B
// claims and confirms it, node A takes the pairing.
void BM_Pairing(benchmark::State& state) {
  // Declared first and so destroyed last, after the links, registries and queues that are built on
  // it below.
  boost::asio::io_context io;
  StoreLink linkA(io, Address());
  StoreLink linkB(io, Address());
  Connect(io, linkA);
  Connect(io, linkB);
  NodeRegistry a(io, linkA, {"bench-a", "a:1", "1.0"}, {.Beat = std::chrono::hours(1), .Expiry = std::chrono::hours(2)});
  NodeRegistry b(io, linkB, {"bench-b", "b:1", "1.0"}, {.Beat = std::chrono::hours(1), .Expiry = std::chrono::hours(2)});
  bool registered = false;
  // Nested so that b starts only once a has its answer. The queues are built after both, as they
  // take each registry's Instance().
  a.Refresh([&](Result<bool>) { b.Refresh([&](Result<bool>) { registered = true; }); });
  RunUntil(io, registered);
  SharedQueue queueA(linkA, "bench-a", a.Instance());
  SharedQueue queueB(linkB, "bench-b", b.Instance());
  const QueueName name{{"zentoro", "1.0", "eu"}, "dropfour"};
  std::int64_t failed = 0;
  for (auto _ : state) {
    bool done = false;
    queueA.Add(name, "ann", [&](Result<std::string>) {
      queueB.Claim(name, [&](Result<std::optional<QueueClaim>> claim) {
        // This path has to set `done` itself, since the steps that would otherwise set it are
        // never started and RunUntil would not return.
        if (!claim.Ok() || !claim.Value) {
          ++failed;
          done = true;
          return;
        }
        queueB.Confirm(*claim.Value, "room", [&](Result<bool>) {
          queueA.TakePairings([&](Result<std::vector<Pairing>> pairings) {
            // Each iteration adds one player, so exactly one pairing is expected; none, or two at
            // once, counts as a failure.
            if (pairings.Value.size() != 1) ++failed;
            done = true;
          });
        });
      });
    });
    RunUntil(io, done);
  }
  bool left = false;
  a.Leave([&](Result<bool>) { b.Leave([&](Result<bool>) { left = true; }); });
  RunUntil(io, left);
  state.SetItemsProcessed(state.iterations());
  state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(BM_Pairing)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (RedisProcess::Program().empty()) {
    std::printf("bench_cluster: redis-server is not installed (scripts/install-deps.sh installs it); nothing measured\n");
    return 0;
  }
  // The process id in the directory's name keeps two runs at the same time apart.
  store = std::make_unique<RedisProcess>(std::filesystem::temp_directory_path() /
                                         ("zentoro-redis-bench-" + std::to_string(getpid())));
  if (!store->Start()) {
    std::fprintf(stderr, "bench_cluster: %s\n", store->Error().c_str());
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  store.reset();
  return 0;
}
