#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "net/ErrorCode.h"
#include "net/server/Counters.h"

namespace zentoro::proto {
class ServerMessage;
}  // namespace zentoro::proto

namespace Net {

/// How many of each thing the hub holds at one moment.
struct Census {
  std::size_t Connections = 0;
  std::size_t Worlds = 0;
  std::size_t Rooms = 0;
  /// Connections in a room.
  std::size_t Players = 0;
  /// Rooms with two or more active players: the matches still running.
  std::size_t Matches = 0;
  bool Draining = false;
  /// In a cluster: the link to the shared store ("connected", "connecting",
  /// "unreachable"), and the cluster's lines for /metrics. Empty alone.
  std::string Cluster;
  std::string ClusterMetrics;
};

/// What one I/O thread of the server did since it started, for /metrics.
/// Only that thread counts, so a count is a plain load and store, with no
/// locked instruction on the path of every event; any thread may read, one
/// counter at a time, and add the threads' counts up.
struct Metrics {
  using Counter = std::atomic<std::uint64_t>;

  /// How a connection that finished its WebSocket handshake ended.
  enum class Ending { ClientClose, ServerClose, Timeout, TooBig, Lost, Count };

  /// Upper bounds, in nanoseconds, of the relay-latency buckets.
  static constexpr std::array<std::int64_t, 12> RELAY_BUCKETS = {
      10'000, 25'000, 50'000, 100'000, 250'000, 500'000, 1'000'000, 2'500'000, 5'000'000, 10'000'000, 50'000'000,
      250'000'000};
  /// Upper bounds, in nanoseconds, of the loop-turn buckets.
  static constexpr std::array<std::int64_t, 12> TURN_BUCKETS = {
      10'000, 50'000, 100'000, 250'000, 500'000, 1'000'000, 2'500'000, 5'000'000, 10'000'000, 25'000'000,
      50'000'000, 250'000'000};

  Counter ConnectionsAccepted{0};
  std::array<Counter, static_cast<std::size_t>(Ending::Count)> Endings{};
  Counter HandshakeFailures{0};
  Counter HealthRequests{0};
  Counter MetricsRequests{0};
  Counter OtherHttpRequests{0};
  Counter FramesIn{0};
  Counter FramesOut{0};
  Counter BytesIn{0};
  Counter BytesOut{0};
  Counter EventsIn{0};
  Counter EventsOut{0};
  /// Players who entered a room that someone else had made.
  Counter Pairings{0};
  /// Error and failure reports sent, by code (the index is the ErrorCode's number).
  std::array<Counter, static_cast<std::size_t>(ErrorCode::Last) + 1> RefusalsByCode{};
  /// Time from reading an event's frame to having it queued for every
  /// receiver; the last bucket counts everything slower.
  std::array<Counter, RELAY_BUCKETS.size() + 1> RelayBuckets{};
  Counter RelayNanoseconds{0};
  /// Time the thread spent in one piece of work before it went back to its
  /// event loop: a read and the requests it held, a flush of what was
  /// queued, a heartbeat tick, a connection's arrival from another thread.
  /// While one runs, every other connection of the thread waits.
  std::array<Counter, TURN_BUCKETS.size() + 1> TurnBuckets{};
  Counter TurnNanoseconds{0};

  static void Add(Counter& counter, std::uint64_t amount = 1) {
    counter.store(counter.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
  }
  void CountEnding(Ending ending) { Add(Endings[static_cast<std::size_t>(ending)]); }
  /// Counts a report that the server sends to one client.
  void CountSent(const zentoro::proto::ServerMessage& message);
  void ObserveRelay(std::chrono::nanoseconds took);
  void ObserveTurn(std::chrono::nanoseconds took);
  /// Adds every count to `total`'s, for the server's sum over its threads.
  void AddTo(Metrics& total) const;
};

/// Metrics, the hub's census, the shared counters and the process's
/// descriptors in the Prometheus text exposition format.
std::string RenderMetrics(const Metrics& metrics, const ServerCounters& counters, const Census& census);

/// Ready or draining, as a small JSON object.
std::string RenderHealth(const Census& census);

}  // namespace Net
