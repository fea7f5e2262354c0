#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include <boost/asio/steady_timer.hpp>

#include "LatencyHistogram.h"
#include "LoadClient.h"
#include "Scenario.h"
#include "Shard.h"

namespace NetLoad {

using Clock = std::chrono::steady_clock;

/// Shared by the clients of every thread while pairs get into their rooms.
struct PairCounters {
  std::atomic<int> Ready = 0;
  std::atomic<int> Failed = 0;
};

class RelayClient;

/// One client thread's pairs, their pacing and what they measured. Both
/// clients of a pair live on the same thread, so a sender sees at once how
/// many of its events its partner has received.
struct RelayShard : Shard<RelayClient> {
  RelayShard(boost::asio::io_context& io, PairCounters& pairs) : Ticker(io), Pairs(pairs) {}

  /// Every millisecond each sender sends what its rate owes it.
  void Tick();

  boost::asio::steady_timer Ticker;
  PairCounters& Pairs;
  Transport Speaks = Transport::WebSocket;
  /// Events per second of one sender; 0 sends as fast as the window allows.
  double SenderRate = 0;
  int Window = 0;
  std::uint32_t PlayerTtlMs = 0;
  bool Sending = false;
  Clock::time_point MeasureFrom;
  Clock::time_point MeasureTo;
  // Counted only inside [MeasureFrom, MeasureTo).
  std::uint64_t Sent = 0;
  std::uint64_t Relayed = 0;
  LatencyHistogram Latency;
  int Errors = 0;
  int Lost = 0;
  /// Events that never came and events that came out of turn (late or
  /// twice), by each sender's sequence.
  std::uint64_t Missing = 0;
  std::uint64_t OutOfOrder = 0;
  /// In a soak, the measurement is cut into windows of this length, each
  /// with its own latencies and count; zero for none.
  Clock::duration WindowLength{};
  std::vector<LatencyHistogram> Windows;
  std::vector<std::uint64_t> WindowRelayed;
};

/// A client of one pair. The first creates the pair's room and, once in it,
/// opens the second, which joins by name; then both send events to each
/// other, each stamped with its send time and numbered in its code (which
/// runs from 1 to the highest code and starts again).
class RelayClient final : public LoadClient {
 public:
  RelayClient(boost::asio::io_context& io, std::uint16_t port, RelayShard& shard, std::size_t pair, bool creates);

  void Pair(RelayClient& other) { partner = &other; }
  /// Sending starts now: no credit yet, a random share of one event so that
  /// senders do not all fire on the same tick.
  void Begin(Clock::time_point now, double phase);
  /// Sends what the rate and the window allow.
  void Pump(Clock::time_point now);

 protected:
  void OnWelcome() override;
  void OnMessage(const zentoro::proto::ServerMessage& message) override;
  void OnEnded(bool clean) override;

 private:
  void OnEvent(const zentoro::proto::Event& event);
  void CheckSequence(std::uint32_t code);
  void SetupOver(bool succeeded);

  RelayShard& shard;
  std::size_t pair;
  bool creates;
  RelayClient* partner = nullptr;
  bool inSetup = true;
  bool ready = false;
  std::uint64_t sent = 0;
  /// Events received from the partner, and the partner's number of the next one.
  std::uint64_t received = 0;
  std::uint64_t expected = 0;
  double credit = 0;
  Clock::time_point last;
};

}  // namespace NetLoad
