#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "net/client/ServiceClient.h"

namespace NodesBench {

using Clock = std::chrono::steady_clock;

/// What the players of one run counted.
struct Counts {
  std::atomic<std::uint64_t> Pairings{0};
  std::atomic<std::uint64_t> Events{0};
  std::atomic<std::uint64_t> Failures{0};
};

/// A client of the benchmark, serviced by the drivers.
class Player : public Net::ServiceHandler {
 public:
  Player() { Client.AddHandler(this); }
  ~Player() override { Client.RemoveHandler(this); }
  /// Called by the driver after each Service.
  virtual void Tick(Clock::time_point) {}

  Net::ServiceClient Client;
};

/// A player looking for an opponent over and over, as the app does. A host
/// makes a room and waits in it; once a player has come, it leaves and
/// makes another. A joiner joins at random, asking again a moment after
/// finding no room; once in, it leaves and joins again.
class Seeker : public Player {
 public:
  Seeker(Counts& counts, int id, bool host) : counts(counts), id(id), host(host) {}

  void OnConnected() override { Look(); }
  void OnRandomJoinFailed(Net::ErrorCode, const std::string&) override { retryAt = Clock::now() + RETRY; }
  void OnRoomCreateFailed(Net::ErrorCode, const std::string&) override { Look(); }
  void OnRoomJoinFailed(Net::ErrorCode, const std::string&) override { Look(); }
  void OnRoomJoined() override;
  void OnPlayerEntered(const Net::PlayerInfo&) override { Client.LeaveRoom(); }
  void OnRoomLeft() override { Look(); }
  void OnDisconnected(Net::DisconnectCause, const std::string&) override { ++counts.Failures; }
  void Tick(Clock::time_point now) override;

 private:
  static constexpr auto RETRY = std::chrono::milliseconds(20);
  void Look();

  Counts& counts;
  int id;
  bool host;
  int rooms = 0;
  std::optional<Clock::time_point> retryAt;
};

/// One of two players of a room who send each other events: each event
/// received is answered at once, so that `inFlight` stay under way.
class Relayer : public Player {
 public:
  Relayer(Counts& counts, bool starts, int inFlight) : counts(counts), starts(starts), inFlight(inFlight) {}

  void OnPlayerEntered(const Net::PlayerInfo&) override;
  void OnEvent(int code, const Net::Value& payload, int sender) override;
  void OnDisconnected(Net::DisconnectCause, const std::string&) override { ++counts.Failures; }

 private:
  Counts& counts;
  bool starts;
  int inFlight;
};

/// Threads that call Service on their share of the clients whenever
/// something arrived for one of them.
class Drivers {
 public:
  Drivers(std::vector<Player*> players, int threads);
  /// Stop must come before the clients go; the clients before the drivers.
  ~Drivers() { Stop(); }
  void Stop();

 private:
  struct Share {
    std::vector<Player*> Players;
    std::mutex Mutex;
    std::condition_variable Arrived;
    bool Pending = false;
  };
  std::vector<std::unique_ptr<Share>> shares;
  std::vector<std::thread> threads;
  std::atomic<bool> running{true};
};

}  // namespace NodesBench
