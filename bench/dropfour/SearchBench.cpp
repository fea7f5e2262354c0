// The drop game's tree search: the whole search at the match's defaults, the
// iterations one thread runs per second from the opening, playouts beside a
// plain bitboard playout, and how the search speeds up with more trees. It
// links the rules alone, with a few threads of its own where the match uses
// the program's thread pool.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "games/dropfour/Field.h"
#include "games/dropfour/Random.h"
#include "games/dropfour/tree/Bitboard.h"
#include "games/dropfour/tree/MonteCarloSearchTree.h"

namespace {

using DropFour::Field;
using DropFour::MonteCarloSearchTree;

constexpr int SPEED_UP_ITERATIONS = 20000;

Field Opening(int rows, int columns) { return Field(rows, columns, 4, true, true, 0, {}); }

// Threads that stay up between searches, as the match's pool does, so that
// a search does not wait for threads to start. Run hands out the work items
// 0 to count − 1 to the workers and to the calling thread, which takes
// items too until none is left, and returns once all are done.
class Workers {
 public:
  explicit Workers(int threads) {
    for (int i = 0; i < threads; ++i) workers.emplace_back([this] { Work(); });
  }
  ~Workers() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    wake.notify_all();
    for (std::thread& worker : workers) worker.join();
  }

  void Run(int count, const std::function<void(int)>& item) {
    auto batch = std::make_shared<Batch>(item, count);
    {
      std::lock_guard lock(mutex);
      current = batch;
    }
    wake.notify_all();
    batch->TakeItems();
    while (batch->done.load(std::memory_order_acquire) < count) std::this_thread::yield();
  }

 private:
  // One Run's items. A worker that wakes late finds them all taken and
  // never calls the item, which may be gone by then.
  struct Batch {
    Batch(const std::function<void(int)>& item, int total) : item(item), total(total) {}
    void TakeItems() {
      for (int k; (k = next.fetch_add(1)) < total;) {
        item(k);
        done.fetch_add(1, std::memory_order_release);
      }
    }
    const std::function<void(int)>& item;
    const int total;
    std::atomic<int> next{0};
    std::atomic<int> done{0};
  };

  void Work() {
    std::shared_ptr<Batch> seen;
    for (;;) {
      {
        std::unique_lock lock(mutex);
        wake.wait(lock, [&] { return stopping || current != seen; });
        if (stopping) return;
        seen = current;
      }
      seen->TakeItems();
    }
  }

  std::vector<std::thread> workers;
  std::mutex mutex;
  std::condition_variable wake;
  bool stopping = false;
  std::shared_ptr<Batch> current;
};

int HardwareThreads() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

Workers& Pool() {
  static Workers workers(HardwareThreads() - 1);
  return workers;
}

// A search as the match runs it: `trees` trees from `field` on the
// workers, then merged. `took`, if given, gets each tree's time in
// milliseconds.
int Search(const Field& field, int trees, int iterations, std::vector<double>* took = nullptr) {
  std::vector<std::unique_ptr<MonteCarloSearchTree>> forest;
  std::vector<MonteCarloSearchTree*> grown;
  for (int k = 0; k < trees; ++k) {
    forest.push_back(std::make_unique<MonteCarloSearchTree>(field, iterations));
    grown.push_back(forest.back().get());
  }
  if (took) took->assign(static_cast<size_t>(trees), 0.0);
  Pool().Run(trees, [&](int k) {
    auto start = std::chrono::steady_clock::now();
    grown[k]->Grow();
    if (took) (*took)[k] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  });
  return MonteCarloSearchTree::MergedMove(grown);
}

// The match's first search: the master has dropped into column 1 of the
// default board and the opponent is to move.
void BM_DefaultSearch(benchmark::State& state) {
  Field field = Opening(4, 4);
  field.DropInColumn(1);
  field.SwitchSide();
  int trees = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(Search(field, trees, 1000));
  state.counters["trees"] = trees;
  state.counters["iterations_per_tree"] = 1000;
}
BENCHMARK(BM_DefaultSearch)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One tree grown on this thread, as a worker grows it.
void BM_IterationsPerThread(benchmark::State& state) {
  Field field = Opening(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int iterations = static_cast<int>(state.range(2));
  size_t bytes = 0;
  for (auto _ : state) {
    MonteCarloSearchTree tree(field, iterations);
    tree.Grow();
    benchmark::DoNotOptimize(tree.rootNode);
    bytes = tree.nodes.Bytes();
  }
  state.counters["iterations_per_s"] =
      benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsIterationInvariantRate);
  // The tree's storage as handed out by its pool, unused room included.
  state.counters["bytes_per_iteration"] = static_cast<double>(bytes) / std::max(iterations, 1);
  state.counters["tree_kib"] = static_cast<double>(bytes) / 1024;
}
BENCHMARK(BM_IterationsPerThread)
    ->ArgNames({"rows", "columns", "iterations"})
    ->Args({4, 4, 1000})
    ->Args({4, 4, 100000})
    ->Args({6, 7, 1000})
    ->Args({6, 7, 100000})
    ->Unit(benchmark::kMillisecond);

// Random playouts from the opening as the search plays them, each on a
// fresh copy of the one-word board: the part of an iteration that a tree's
// shape does not change.
void BM_PlayOut(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0)), columns = static_cast<int>(state.range(1));
  auto play = [&](auto opening) {
    DropFour::Random r(1);
    long long drops = 0;
    for (auto _ : state) {
      auto board = opening;
      benchmark::DoNotOptimize(board.PlayOut(r));
      drops += board.PiecesNumber();
    }
    return drops;
  };
  long long drops = rows == 4 && columns == 4 ? play(*DropFour::Bitboard<4, 4, true>::From(0, 0, true))
                              : play(*DropFour::Bitboard<6, 7, true>::From(0, 0, true));
  state.counters["drops_per_playout"] = static_cast<double>(drops) / static_cast<double>(state.iterations());
  state.counters["time_per_drop"] =
      benchmark::Counter(static_cast<double>(drops), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlayOut)->ArgNames({"rows", "columns"})->Args({4, 4})->Args({6, 7})->Unit(benchmark::kNanosecond);

// The same playouts on copies of the field in its general form, as
// Node::Simulate plays them on a Field: the copy, the move to a one-word
// board and back.
void BM_FieldPlayOut(benchmark::State& state) {
  Field opening = Opening(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Field field = opening;
  DropFour::Random r(1);
  for (auto _ : state) {
    opening.CloneInto(field);
    benchmark::DoNotOptimize(field.PlayOut(r));
  }
}
BENCHMARK(BM_FieldPlayOut)->ArgNames({"rows", "columns"})->Args({4, 4})->Args({6, 7})->Unit(benchmark::kNanosecond);

// The floor for BM_PlayOut: a random playout from the opening written
// plainly on two bitboards, for this benchmark only. Columns of rows + 1
// bits, a height per column, a list of open columns, the whole board tested
// after each drop; SplitMix64 with a multiply for the column. Returns
// whether the first side made the line or nobody did, and counts the drops.
bool ReferencePlayOut(int rows, int columns, std::uint64_t& seed, long long& drops) {
  const int height = rows + 1;
  std::uint64_t sides[2] = {0, 0};
  int top[16], open[16];
  int count = columns;
  for (int c = 0; c < columns; ++c) top[c] = c * height, open[c] = c;
  for (int side = 0; count > 0; side ^= 1) {
    std::uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    int k = static_cast<int>(((z ^ (z >> 31)) >> 32) * static_cast<std::uint64_t>(count) >> 32);
    int c = open[k];
    sides[side] |= std::uint64_t{1} << top[c]++;
    ++drops;
    if (top[c] == c * height + rows) open[k] = open[--count];
    std::uint64_t b = sides[side];
    for (int step : {1, height, height + 1, height - 1}) {
      std::uint64_t pairs = b & (b >> step);
      if (pairs & (pairs >> (2 * step))) return side == 0;
    }
  }
  return true;
}

void BM_ReferencePlayOut(benchmark::State& state) {
  int rows = static_cast<int>(state.range(0)), columns = static_cast<int>(state.range(1));
  std::uint64_t seed = 1;
  long long drops = 0;
  for (auto _ : state) benchmark::DoNotOptimize(ReferencePlayOut(rows, columns, seed, drops));
  state.counters["drops_per_playout"] = static_cast<double>(drops) / static_cast<double>(state.iterations());
  state.counters["time_per_drop"] =
      benchmark::Counter(static_cast<double>(drops), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReferencePlayOut)->ArgNames({"rows", "columns"})->Args({4, 4})->Args({6, 7})->Unit(benchmark::kNanosecond);

// P trees of the same size on the workers, from the opening of a 6×7 board.
void BM_Trees(benchmark::State& state) {
  Field field = Opening(6, 7);
  int trees = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(Search(field, trees, SPEED_UP_ITERATIONS));
  state.counters["iterations_per_s"] = benchmark::Counter(static_cast<double>(trees) * SPEED_UP_ITERATIONS,
                                                          benchmark::Counter::kIsIterationInvariantRate);
}
// Five runs each, of which the median counts: a shared machine's threads
// do not all run at the same speed from one moment to the next.
BENCHMARK(BM_Trees)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same trees, each timed on the thread that grows it: how long the
// fastest and the slowest of them take shows how evenly the machine's
// threads run, which bounds the speed-up, since a search waits for its
// slowest tree.
void BM_TreeTimes(benchmark::State& state) {
  Field field = Opening(6, 7);
  int trees = static_cast<int>(state.range(0));
  double fastest = 0, slowest = 0, sum = 0;
  int runs = 0;
  std::vector<double> took;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Search(field, trees, SPEED_UP_ITERATIONS, &took));
    fastest += *std::min_element(took.begin(), took.end());
    slowest += *std::max_element(took.begin(), took.end());
    for (double t : took) sum += t;
    ++runs;
  }
  state.counters["fastest_tree_ms"] = fastest / std::max(runs, 1);
  state.counters["slowest_tree_ms"] = slowest / std::max(runs, 1);
  state.counters["mean_tree_ms"] = sum / std::max(runs * trees, 1);
}
BENCHMARK(BM_TreeTimes)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// Prints the speed-up of P trees over one tree after the table.
class SpeedUpReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      std::string name = run.benchmark_name();
      auto counter = run.counters.find("iterations_per_s");
      // The median of the repetitions, or the one run without them.
      bool counts = run.aggregate_name == "median" || (run.aggregate_name.empty() && run.repetitions <= 1);
      if (name.rfind("BM_Trees/", 0) != 0 || counter == run.counters.end() || !counts) continue;
      rates[std::stoi(name.substr(9))] = counter->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (!rates.count(1)) return;
    std::printf("Speed-up over one tree (medians), %d iterations per tree on 6x7, %d threads:\n",
                SPEED_UP_ITERATIONS, HardwareThreads());
    for (const auto& [trees, rate] : rates) std::printf("  %d trees: %.2fx\n", trees, rate / rates[1]);
  }

 private:
  std::map<int, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::AddCustomContext("hardware_threads", std::to_string(HardwareThreads()));
  SpeedUpReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
