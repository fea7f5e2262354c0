#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Launcher.h"
#include "LoadClient.h"
#include "Scenario.h"

namespace NetLoad {

/// Shared by the idle clients of every thread.
struct IdleCounters {
  std::atomic<int> Welcomed = 0;
  std::atomic<int> Lost = 0;
  std::atomic<int> Answered = 0;
};

/// A connection that says hello and then only answers the server's pings
/// (the WebSocket layer does), until asked to join the lobby.
class IdleClient final : public LoadClient {
 public:
  IdleClient(boost::asio::io_context& io, std::uint16_t port, IdleCounters& counters, Launcher& starter);

  void JoinLobby();

 protected:
  void OnWelcome() override;
  void OnMessage(const zentoro::proto::ServerMessage& message) override;
  void OnEnded(bool clean) override;

 private:
  IdleCounters& counters;
  Launcher& starter;
};

/// Many connections that say hello and then wait: how much resident memory
/// each costs the server, and whether one server thread still answers all
/// of them.
struct IdleResult {
  int Wanted = 0;
  int Welcomed = 0;
  int Lost = 0;
  double OpenSeconds = 0;
  std::size_t BytesBefore = 0;
  std::size_t BytesAfter = 0;
  /// Connections whose lobby join was answered once all were open.
  int Answered = 0;
  double AnswerSeconds = 0;

  double BytesPerConnection() const;
};

IdleResult RunIdle(const Scenario& scenario);
void Report(const IdleResult& result);

}  // namespace NetLoad
