// The drop game's tree search: the whole search at the match's defaults, the
// iterations one thread runs per second from the opening, and how the search
// speeds up with more trees on the program's thread pool.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/match/Match.h"
#include "engine/ThreadPool.h"
#include "games/dropfour/Field.h"
#include "games/dropfour/GameManager.h"
#include "games/dropfour/tree/MonteCarloSearchTree.h"

namespace {

using DropFour::Field;
using DropFour::GameManager;

constexpr int SPEED_UP_ITERATIONS = 20000;

Field Opening(int rows, int columns) {
  // A new field starts on the side whose turn the match gives.
  static Match match;
  match.Begin(nullptr, {}, true);
  return Field(rows, columns, 4, true);
}

// The match's first search: the master has dropped into column 1 of the
// default board and the opponent is to move.
void BM_DefaultSearch(benchmark::State& state) {
  Field field = Opening(4, 4);
  field.DropInColumn(1);
  field.SwitchSide();
  int trees = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(GameManager::SearchColumn(field, trees, 1000));
  state.counters["trees"] = trees;
  state.counters["iterations_per_tree"] = 1000;
}
BENCHMARK(BM_DefaultSearch)->Arg(2)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The hand-over alone: two trees of no iterations, queued, waited for, merged.
void BM_SearchHandOver(benchmark::State& state) {
  Field field = Opening(4, 4);
  for (auto _ : state) benchmark::DoNotOptimize(GameManager::SearchColumn(field, 2, 0));
}
BENCHMARK(BM_SearchHandOver)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One tree grown on this thread, as a pool thread grows it.
void BM_IterationsPerThread(benchmark::State& state) {
  Field field = Opening(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  int iterations = static_cast<int>(state.range(2));
  size_t slots = 0;
  for (auto _ : state) {
    Engine::DoneSignal done;
    DropFour::MonteCarloSearchTree tree(field, done, iterations);
    GameManager::ExpandTree(tree);
    benchmark::DoNotOptimize(tree.rootNode);
    slots = tree.nodes.Slots();
  }
  state.counters["iterations_per_s"] =
      benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kIsIterationInvariantRate);
  // The tree's storage: every node slot handed out, per iteration.
  state.counters["slots_per_iteration"] = static_cast<double>(slots) / std::max(iterations, 1);
  state.counters["tree_kib"] = static_cast<double>(slots * sizeof(DropFour::Node)) / 1024;
}
BENCHMARK(BM_IterationsPerThread)
    ->ArgNames({"rows", "columns", "iterations"})
    ->Args({4, 4, 1000})
    ->Args({4, 4, 100000})
    ->Args({6, 7, 1000})
    ->Args({6, 7, 100000})
    ->Unit(benchmark::kMillisecond);

// Random playouts from the opening, each on a fresh copy of the field:
// the part of an iteration that a tree's shape does not change.
void BM_PlayOut(benchmark::State& state) {
  Field opening = Opening(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Field field = opening;
  DropFour::Random r(1);
  long long drops = 0;
  for (auto _ : state) {
    opening.CloneInto(field);
    benchmark::DoNotOptimize(field.PlayOut(r));
    drops += field.PiecesNumber();
  }
  state.counters["drops_per_playout"] = static_cast<double>(drops) / static_cast<double>(state.iterations());
  state.counters["time_per_drop"] =
      benchmark::Counter(static_cast<double>(drops), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlayOut)->ArgNames({"rows", "columns"})->Args({4, 4})->Args({6, 7})->Unit(benchmark::kNanosecond);

// P trees of the same size on the pool, from the opening of a 6×7 board.
void BM_Trees(benchmark::State& state) {
  Field field = Opening(6, 7);
  int trees = static_cast<int>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(GameManager::SearchColumn(field, trees, SPEED_UP_ITERATIONS));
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

// The same trees queued one by one on the pool, each timed on its own
// thread: how long the fastest and the slowest of them take shows how
// evenly the machine's threads run, which bounds the speed-up, since a
// search waits for its slowest tree.
void BM_TreeTimes(benchmark::State& state) {
  Field field = Opening(6, 7);
  int trees = static_cast<int>(state.range(0));
  Engine::ThreadPool& pool = Engine::ThreadPool::Shared();
  double fastest = 0, slowest = 0, sum = 0;
  int runs = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<Engine::DoneSignal>> events;
    std::vector<std::unique_ptr<DropFour::MonteCarloSearchTree>> forest;
    std::vector<Engine::DoneSignal*> waits;
    std::vector<double> took(static_cast<size_t>(trees));
    for (int k = 0; k < trees; ++k) {
      events.push_back(std::make_unique<Engine::DoneSignal>());
      forest.push_back(std::make_unique<DropFour::MonteCarloSearchTree>(field, *events.back(), SPEED_UP_ITERATIONS));
      waits.push_back(events.back().get());
    }
    for (int k = 0; k < trees; ++k) {
      pool.Queue([tree = forest[k].get(), out = &took[k]] {
        auto start = std::chrono::steady_clock::now();
        GameManager::ExpandTree(*tree);
        *out = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      });
    }
    pool.HelpUntilSet(waits);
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
    std::printf("Speed-up over one tree (medians), %d iterations per tree on 6x7, pool of %d threads:\n",
                SPEED_UP_ITERATIONS, Engine::ThreadPool::Shared().ThreadCount());
    for (const auto& [trees, rate] : rates) std::printf("  %d trees: %.2fx\n", trees, rate / rates[1]);
  }

 private:
  std::map<int, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::AddCustomContext("hardware_threads", std::to_string(std::thread::hardware_concurrency()));
  SpeedUpReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
