#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "net/client/ServiceClient.h"
#include "net/server/Server.h"

// Real servers and clients on loopback, driven by waiting for reports.
namespace NetTest {

/// How long a wait may take before the test fails instead of hanging.
inline constexpr auto WAIT_LIMIT = std::chrono::seconds(10);

enum class Kind {
  Connected,
  Disconnected,
  LobbyJoined,
  LobbyLeft,
  RandomJoinFailed,
  RoomCreated,
  RoomCreateFailed,
  RoomJoined,
  RoomJoinFailed,
  RoomLeft,
  PlayerEntered,
  PlayerLeft,
  MasterSwitched,
  RoomPropertiesChanged,
  PlayerPropertiesChanged,
  Event,
  Error,
  Reconnecting,
  RoomRejoined,
  RejoinFailed,
  PlayerReturned,
};

struct Report {
  Kind What;
  Net::ErrorCode Code = Net::ErrorCode::Unspecified;
  Net::DisconnectCause Cause = Net::DisconnectCause::ClientRequest;
  std::string Message;
  Net::PlayerInfo Player;
  Net::PropertyMap Changed;
  int EventCode = -1;
  Net::Value Payload;
  int Sender = 0;
  /// Of an event: sent again after a rejoin, and its seq.
  bool Replayed = false;
  int Seq = 0;
  /// Of a rejoin: how many events were sent again.
  int Count = 0;
};

/// Keeps every report it is handed, in order.
class Recorder : public Net::ServiceHandler {
 public:
  std::vector<Report> Reports;
  /// The client whose reports these are, asked whether an event is replayed.
  const Net::ServiceClient* Client = nullptr;

  void OnConnected() override;
  void OnDisconnected(Net::DisconnectCause cause, const std::string& message) override;
  void OnLobbyJoined() override;
  void OnLobbyLeft() override;
  void OnRandomJoinFailed(Net::ErrorCode code, const std::string& message) override;
  void OnRoomCreated() override;
  void OnRoomCreateFailed(Net::ErrorCode code, const std::string& message) override;
  void OnRoomJoined() override;
  void OnRoomJoinFailed(Net::ErrorCode code, const std::string& message) override;
  void OnRoomLeft() override;
  void OnPlayerEntered(const Net::PlayerInfo& player) override;
  void OnPlayerLeft(const Net::PlayerInfo& player) override;
  void OnMasterSwitched(const Net::PlayerInfo& master) override;
  void OnRoomPropertiesChanged(const Net::PropertyMap& changed) override;
  void OnPlayerPropertiesChanged(const Net::PlayerInfo& player, const Net::PropertyMap& changed) override;
  void OnEvent(int code, const Net::Value& payload, int sender) override;
  void OnError(Net::ErrorCode code, const std::string& message) override;
  void OnReconnecting(Net::DisconnectCause cause, const std::string& message) override;
  void OnRoomRejoined(int replayed) override;
  void OnRejoinFailed(Net::ErrorCode code, const std::string& message) override;
  void OnPlayerReturned(const Net::PlayerInfo& player) override;
};

/// A server on a port the system picks.
struct TestServer {
  explicit TestServer(Net::ServerSettings settings = {});
  Net::Server Server;
  std::uint16_t Port;
};

Net::ConnectionSettings Settings(std::uint16_t port, const std::string& version = "1.0",
                                 const std::string& region = "eu");

/// A client with a recorder, driven the way the app drives it: by Service.
class TestClient {
 public:
  TestClient();
  ~TestClient();

  /// Calls Service until a report of this kind, later than the last one
  /// waited for, arrives; fails the test if none comes in time.
  Report WaitFor(Kind kind);
  /// Calls Service until the condition holds; false (and a failure) if it never does.
  bool WaitUntil(const std::function<bool()>& condition);
  /// Reports of this kind received so far.
  std::vector<Report> All(Kind kind) const;

  Net::ServiceClient Client;
  Recorder Log;

 private:
  std::size_t next = 0;
};

/// A client connected (and named, if a nickname is given) in the given world.
std::unique_ptr<TestClient> Connected(const Net::ConnectionSettings& settings, const std::string& nickname = "");
/// Creates a room and waits until the client is in it.
void Create(TestClient& client, const std::string& name, const Net::RoomOptions& options);
/// Joins a room by name and waits until the client is in it.
void Join(TestClient& client, const std::string& name);

}  // namespace NetTest
