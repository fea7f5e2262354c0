/*
 * Measures how a server relays events between paired clients: it starts the server, connects the
 * pairs, lets them send through a warm-up and a timed span, and prints what came out. Clients are
 * split into one shard per client thread, and work on a shard is handed to its thread through
 * OnEach. The main thread meanwhile sleeps from one time mark to the next and samples processor
 * time and server metrics. Shard results are merged only after TearDown has joined the threads, so
 * the merge needs no lock.
 */
#include "RelayPhase.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <thread>

#include "IdlePhase.h"
#include "RelayClient.h"
#include "ServerMetrics.h"

namespace NetLoad {

namespace {

constexpr auto SETUP_LIMIT = std::chrono::seconds(120);
// Time for the threads to see the start before sending begins.
constexpr auto LEAD = std::chrono::milliseconds(50);
// Events still on the way after the measurement; they are not counted.
constexpr auto DRAIN = std::chrono::milliseconds(200);
// A turn of the server's event loop this long holds up every connection of its thread.
constexpr double LONG_TURN_SECONDS = 0.005;

}  // namespace

RelayResult RunRelay(const Scenario& scenario, int pairs, double rate, const SoakOptions* soak) {
  RelayResult result;
  result.Pairs = pairs;
  result.OfferedRate = rate;
  result.Window = scenario.Window;
  ServerProcess server(scenario.ServerProgram, scenario.ServerFlags, scenario.ServerCpus);
  // Port 0 means the server did not start or did not say where it listens. The result then goes
  // back with zero counts, before any client thread is made.
  if (server.Port() == 0) {
    return result;
  }

  ClientThreads threads(scenario.ClientThreads);
  // A soak's idle connections are all open before the pairs set up.
  IdleCounters idleCounters;
  // Sized once, so the references that callbacks keep into it stay valid. Without a soak the
  // shards stay empty, and the abort loop near the end passes over them.
  std::vector<Shard<IdleClient>> idle(threads.Count());
  if (soak) {
    result.IdleWanted = soak->IdleConnections;
    // The setup limit is shared out among the threads, 256 over 3 giving 85 each. At least 1 keeps
    // a small limit from rounding down to no starts at all.
    int perThread = std::max(1, scenario.Concurrency / threads.Count());
    threads.OnEach([&](int i) {
      Shard<IdleClient>& shard = idle[i];
      // The first threads take one each of the remainder: 10 connections over 3 threads become 4,
      // 3 and 3.
      int count = soak->IdleConnections / threads.Count() + (i < soak->IdleConnections % threads.Count() ? 1 : 0);
      // The starter must exist before the clients, which are given a reference to it. Its callback
      // indexes Clients, so Fill comes only after the list is complete.
      shard.Starter.emplace(count, perThread, [&shard](std::size_t n) { shard.Clients[n]->Open(); });
      for (int n = 0; n < count; ++n) {
        shard.Clients.push_back(std::make_unique<IdleClient>(threads.Io(i), server.Port(), idleCounters, *shard.Starter));
      }
      shard.Starter->Fill();
    });
    // Lost connections count as settled, or a single failure would hold the run until the limit.
    // On a timeout the run goes on with those that are open.
    WaitUntil([&] { return idleCounters.Welcomed + idleCounters.Lost >= soak->IdleConnections; }, SETUP_LIMIT);
    result.IdleOpen = idleCounters.Welcomed;
  }
  PairCounters counters;
  std::vector<RelayShard> shards;
  // With the room reserved, no shard is moved while the rest are added.
  shards.reserve(threads.Count());
  for (int i = 0; i < threads.Count(); ++i) {
    shards.emplace_back(threads.Io(i), counters);
    shards.back().Speaks = scenario.ServerTransport;
  }
  // One start here is a pair, so two clients: 256 / 2 / 3 allows 42 pairs in setup per thread.
  int perThreadLimit = std::max(1, scenario.Concurrency / 2 / threads.Count());
  auto start = Clock::now();
  threads.OnEach([&](int i) {
    RelayShard& shard = shards[i];
    std::size_t count = 0;
    // Pairs are dealt out in turn: of 3 threads, thread 1 takes pairs 1, 4, 7 and so on. Both ends
    // of a pair live on the same thread.
    for (int p = i; p < pairs; p += threads.Count()) {
      shard.Clients.push_back(std::make_unique<RelayClient>(threads.Io(i), server.Port(), shard, p, true));
      shard.Clients.push_back(std::make_unique<RelayClient>(threads.Io(i), server.Port(), shard, p, false));
      // The thread's pair n has its clients at 2n and 2n + 1; the starter below relies on this
      // layout.
      shard.Clients[2 * count]->Pair(*shard.Clients[2 * count + 1]);
      shard.Clients[2 * count + 1]->Pair(*shard.Clients[2 * count]);
      ++count;
    }
    // Counts pairs, not clients, and opens only the even client of each, the one made with true.
    shard.Starter.emplace(count, perThreadLimit, [&shard](std::size_t n) { shard.Clients[2 * n]->Open(); });
    shard.Starter->Fill();
  });
  // Failed pairs count as settled too, so that they do not use up the whole limit.
  WaitUntil([&] { return counters.Ready + counters.Failed >= pairs; }, SETUP_LIMIT);
  result.SetupSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  result.ReadyPairs = counters.Ready;

  // The three times are fixed once here, so that all threads count events over the same span.
  auto sendFrom = Clock::now() + LEAD;
  auto measureFrom = sendFrom + std::chrono::duration_cast<Clock::duration>(
                                    std::chrono::duration<double>(scenario.WarmupSeconds));
  auto measureTo =
      measureFrom + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(scenario.Seconds));
  threads.OnEach([&](int i) {
    RelayShard& shard = shards[i];
    // The rate is for all pairs together and each has two senders: 100000 events over 1000 pairs
    // make 50 per second each. A rate of 0 stays 0.
    shard.SenderRate = rate / (2.0 * pairs);
    shard.Window = scenario.Window;
    shard.PlayerTtlMs = scenario.PlayerTtlMs;
    shard.MeasureFrom = measureFrom;
    shard.MeasureTo = measureTo;
    if (soak) {
      shard.WindowLength = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(soak->WindowSeconds));
      // Rounded up so that a remainder gets a window of its own: 70 s in windows of 30 s makes 3,
      // the last covering 10 s.
      auto windows = static_cast<std::size_t>(std::ceil(scenario.Seconds / soak->WindowSeconds));
      shard.Windows.resize(windows);
      shard.WindowRelayed.resize(windows);
    }
    shard.Sending = true;
    // Seeded with the thread's index, so that the start phases are the same from run to run but
    // differ between threads.
    std::mt19937 random(static_cast<unsigned>(i));
    std::uniform_real_distribution<double> phase(0.0, 1.0);
    for (auto& client : shard.Clients) {
      client->Begin(sendFrom, phase(random));
    }
    shard.Ticker.expires_at(sendFrom);
    shard.Tick();
  });
  // Sampling starts after the warm-up, which keeps its processor time out of the usage.
  std::this_thread::sleep_until(measureFrom);
  CpuSample from = Sample(server);
  double waitedFrom = server.WaitingSeconds();
  if (soak) {
    result.WindowSeconds = soak->WindowSeconds;
    // The first window starts from the samples of the whole run, so both begin at the same
    // reading.
    CpuSample windowFrom = from;
    LoopTurns turnsFrom = ReadLoopTurns(server.Port());
    double windowWaitedFrom = waitedFrom;
    double clientsWaitedFrom = RunQueueSeconds(getpid());
    for (auto end = measureFrom; end < measureTo;) {
      // The next end is reckoned from the planned one and not from the present, so a late wake-up
      // does not push back later windows. The minimum cuts the last window at the end of the
      // measurement.
      end = std::min(measureTo, end + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(soak->WindowSeconds)));
      std::this_thread::sleep_until(end);
      CpuSample windowTo = Sample(server);
      LoopTurns turnsTo = ReadLoopTurns(server.Port());
      result.WindowUsage.push_back(Between(windowFrom, windowTo, threads.Count()));
      result.WindowServerBytes.push_back(server.ResidentBytes());
      result.WindowLoad.push_back(LoadAverage());
      result.WindowLongTurns.push_back(turnsFrom.Over(turnsTo, LONG_TURN_SECONDS));
      result.WindowSlowestTurn.push_back(turnsFrom.Slowest(turnsTo));
      double waitedTo = server.WaitingSeconds();
      double clientsWaitedTo = RunQueueSeconds(getpid());
      result.WindowWaiting.push_back(waitedTo - windowWaitedFrom);
      result.WindowClientsWaiting.push_back(clientsWaitedTo - clientsWaitedFrom);
      // The readings at a window's end open the next one, so no time falls between two windows.
      windowFrom = windowTo;
      turnsFrom = turnsTo;
      windowWaitedFrom = waitedTo;
      clientsWaitedFrom = clientsWaitedTo;
    }
  }
  // After a soak this time has already come and the call returns at once; otherwise it is the wait
  // for the whole measurement.
  std::this_thread::sleep_until(measureTo);
  CpuSample to = Sample(server);
  result.Usage = Between(from, to, threads.Count());
  result.Seconds = std::chrono::duration<double>(measureTo - measureFrom).count();
  // Waiting is summed over the server's threads: 0.25 s in a 5 s run gives 0.05.
  result.ServerWaiting = (server.WaitingSeconds() - waitedFrom) / result.Seconds;
  std::this_thread::sleep_for(DRAIN);

  threads.OnEach([&](int i) {
    shards[i].Ticker.cancel();
  });
  if (soak) {
    // Only a soak fills these starters; without one the optional is empty and must not be
    // dereferenced.
    threads.OnEach([&](int i) { idle[i].Starter->Stopped = true; });
    result.IdleOpen -= idleCounters.Lost;
  }
  threads.OnEach([&](int i) {
    for (auto& client : idle[i].Clients) {
      client->Abort();
    }
  });
  TearDown(threads, shards, server);
  for (const RelayShard& shard : shards) {
    result.Sent += shard.Sent;
    result.Relayed += shard.Relayed;
    result.Latency.Merge(shard.Latency);
    result.Errors += shard.Errors;
    result.Lost += shard.Lost;
    result.Missing += shard.Missing;
    result.OutOfOrder += shard.OutOfOrder;
    // The shards have equally many windows, so from the second shard on this changes nothing.
    // Without a soak the size is 0.
    result.Windows.resize(shard.Windows.size());
    result.WindowRelayed.resize(shard.Windows.size());
    for (std::size_t w = 0; w < shard.Windows.size(); ++w) {
      result.Windows[w].Merge(shard.Windows[w]);
      result.WindowRelayed[w] += shard.WindowRelayed[w];
    }
  }
  return result;
}

void Report(const std::string& title, const RelayResult& r) {
  std::printf("%s\n", title.c_str());
  std::printf("  %d of %d pairs in their rooms in %.2f s; ", r.ReadyPairs, r.Pairs, r.SetupSeconds);
  // A rate of 0 marks an unpaced run, which has no offered rate to print.
  if (r.OfferedRate > 0) {
    std::printf("offered %.0f events/s in all (%.1f per sender), window %d\n", r.OfferedRate,
                r.OfferedRate / (2.0 * r.Pairs), r.Window);
  } else {
    std::printf("senders as fast as a window of %d events in flight allows\n", r.Window);
  }
  std::printf("  over %.1f s: %llu sent, %llu relayed: %.0f relayed events/s\n", r.Seconds,
              static_cast<unsigned long long>(r.Sent), static_cast<unsigned long long>(r.Relayed),
              r.RelayedPerSecond());
  // The histogram holds microseconds; dividing by 1000 prints milliseconds.
  std::printf("  relay latency p50 %.3f ms, p99 %.3f ms, p99.9 %.3f ms, max bucket %.3f ms\n",
              r.Latency.Percentile(0.5) / 1000, r.Latency.Percentile(0.99) / 1000,
              r.Latency.Percentile(0.999) / 1000, r.Latency.Percentile(1.0) / 1000);
  std::printf("  busy: server thread %.0f%%, client threads %.0f%% on average\n", r.Usage.Server * 100,
              r.Usage.Clients * 100);
  std::printf("  error reports %d, connections lost %d; events missing %llu, out of order %llu\n", r.Errors, r.Lost,
              static_cast<unsigned long long>(r.Missing), static_cast<unsigned long long>(r.OutOfOrder));
}

namespace {

// The slowest turn's bucket, as "≤ 2.5"; the last bucket has no bound.
std::string SlowestText(double seconds) {
  // Zero means that no turn was counted in the window or that the two readings could not be
  // compared.
  if (seconds == 0) {
    return "-";
  }
  if (std::isinf(seconds)) {
    return "over the last";
  }
  char text[32];
  std::snprintf(text, sizeof text, "<= %g", seconds * 1000);
  return text;
}

}  // namespace

void ReportSoak(const RelayResult& r, double p999LimitMs, double maxLimitMs) {
  std::printf("soak: %d of %d idle connections open beside the pairs, windows of %.0f s\n", r.IdleOpen, r.IdleWanted,
              r.WindowSeconds);
  std::printf("  window  relayed/s     p50 ms     p99 ms   p99.9 ms     max ms  server MiB  busy  load  "
              "waited ms (server clients)  turns>5ms  slowest turn ms\n");
  // A run without windows must not pass as having met the targets.
  bool met = !r.Windows.empty();
  for (std::size_t w = 0; w < r.Windows.size(); ++w) {
    const LatencyHistogram& latency = r.Windows[w];
    double p999 = latency.Percentile(0.999) / 1000;
    double max = latency.Percentile(1.0) / 1000;
    met = met && p999 < p999LimitMs && max < maxLimitMs;
    // The last window may be shorter, and its rate must be divided by its real length: with 70 s
    // in windows of 30 s, the third gets min(30, 70 - 60) = 10.
    double seconds = std::min(r.WindowSeconds, r.Seconds - r.WindowSeconds * static_cast<double>(w));
    // The histograms are sized up front by the threads while the samples are added window by
    // window, so a row without a sample prints zeros instead of reading past the end.
    bool sampled = w < r.WindowUsage.size();
    std::printf("  %6zu %10.0f %10.3f %10.3f %10.3f %10.3f %11.1f %4.0f%% %5.1f %9.1f %9.1f %10llu %16s\n", w + 1,
                static_cast<double>(r.WindowRelayed[w]) / seconds, latency.Percentile(0.5) / 1000,
                latency.Percentile(0.99) / 1000, p999, max,
                sampled ? static_cast<double>(r.WindowServerBytes[w]) / (1024.0 * 1024.0) : 0.0,
                sampled ? r.WindowUsage[w].Server * 100 : 0.0, sampled ? r.WindowLoad[w] : 0.0,
                sampled ? r.WindowWaiting[w] * 1000 : 0.0, sampled ? r.WindowClientsWaiting[w] * 1000 : 0.0,
                static_cast<unsigned long long>(sampled ? r.WindowLongTurns[w] : 0),
                sampled ? SlowestText(r.WindowSlowestTurn[w]).c_str() : "");
  }
  std::printf("  p99.9 under %.0f ms and max under %.0f ms in every window: %s; missing %llu, out of order %llu, "
              "connections lost %d\n",
              p999LimitMs, maxLimitMs, met ? "met" : "MISSED", static_cast<unsigned long long>(r.Missing),
              static_cast<unsigned long long>(r.OutOfOrder), r.Lost);
}

}  // namespace NetLoad
