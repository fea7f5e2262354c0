/*
 * Gives the network tests a server on a free port and clients that record what happens to them.
 * The Recorder turns each callback into a Report and appends it to one log; TestClient polls its
 * client until a report or a condition turns up, and the helpers at the end combine a request with
 * the wait for its answer. Failures are recorded without stopping the test, so a helper returns
 * even when its wait ran out.
 */
#include "NetTest.h"

#include <thread>

namespace NetTest {

void Recorder::OnConnected() { Reports.push_back({Kind::Connected}); }

void Recorder::OnDisconnected(Net::DisconnectCause cause, const std::string& message) {
  Reports.push_back({.What = Kind::Disconnected, .Cause = cause, .Message = message});
}

void Recorder::OnLobbyJoined() { Reports.push_back({Kind::LobbyJoined}); }

void Recorder::OnLobbyLeft() { Reports.push_back({Kind::LobbyLeft}); }

void Recorder::OnRandomJoinFailed(Net::ErrorCode code, const std::string& message) {
  Reports.push_back({.What = Kind::RandomJoinFailed, .Code = code, .Message = message});
}

void Recorder::OnRoomCreated() { Reports.push_back({Kind::RoomCreated}); }

void Recorder::OnRoomCreateFailed(Net::ErrorCode code, const std::string& message) {
  Reports.push_back({.What = Kind::RoomCreateFailed, .Code = code, .Message = message});
}

void Recorder::OnRoomJoined() { Reports.push_back({Kind::RoomJoined}); }

void Recorder::OnRoomJoinFailed(Net::ErrorCode code, const std::string& message) {
  Reports.push_back({.What = Kind::RoomJoinFailed, .Code = code, .Message = message});
}

void Recorder::OnRoomLeft() { Reports.push_back({Kind::RoomLeft}); }

void Recorder::OnPlayerEntered(const Net::PlayerInfo& player) {
  Reports.push_back({.What = Kind::PlayerEntered, .Player = player});
}

void Recorder::OnPlayerLeft(const Net::PlayerInfo& player) {
  Reports.push_back({.What = Kind::PlayerLeft, .Player = player});
}

void Recorder::OnMasterSwitched(const Net::PlayerInfo& master) {
  Reports.push_back({.What = Kind::MasterSwitched, .Player = master});
}

void Recorder::OnRoomPropertiesChanged(const Net::PropertyMap& changed) {
  Reports.push_back({.What = Kind::RoomPropertiesChanged, .Changed = changed});
}

void Recorder::OnPlayerPropertiesChanged(const Net::PlayerInfo& player, const Net::PropertyMap& changed) {
  Reports.push_back({.What = Kind::PlayerPropertiesChanged, .Player = player, .Changed = changed});
}

// Replay state and sequence number are read from the client during the callback, because they move
// on with later events. Without a client, or without a place to rejoin, Seq is 0.
void Recorder::OnEvent(int code, const Net::Value& payload, int sender) {
  auto place = Client ? Client->Rejoinable() : std::nullopt;
  Reports.push_back({.What = Kind::Event,
                     .EventCode = code,
                     .Payload = payload,
                     .Sender = sender,
                     .Replayed = Client && Client->IsReplaying(),
                     .Seq = place ? place->LastSeq : 0});
}

void Recorder::OnReconnecting(Net::DisconnectCause cause, const std::string& message) {
  Reports.push_back({.What = Kind::Reconnecting, .Cause = cause, .Message = message});
}

void Recorder::OnRoomRejoined(int replayed) { Reports.push_back({.What = Kind::RoomRejoined, .Count = replayed}); }

void Recorder::OnRejoinFailed(Net::ErrorCode code, const std::string& message) {
  Reports.push_back({.What = Kind::RejoinFailed, .Code = code, .Message = message});
}

void Recorder::OnPlayerReturned(const Net::PlayerInfo& player) {
  Reports.push_back({.What = Kind::PlayerReturned, .Player = player});
}

void Recorder::OnError(Net::ErrorCode code, const std::string& message) {
  Reports.push_back({.What = Kind::Error, .Code = code, .Message = message});
}

namespace {

Net::ServerSettings OnAnyPort(Net::ServerSettings settings) {
  // Port 0 lets the system choose a free port, so servers of several tests do not collide. A port
  // set by the caller is overwritten.
  settings.Port = 0;
  return settings;
}

}  // namespace

// Port takes its value from Server.Start(), so Server must be declared before Port in the class:
// members are initialised in the order of declaration.
TestServer::TestServer(Net::ServerSettings settings) : Server(OnAnyPort(std::move(settings))), Port(Server.Start()) {
  EXPECT_NE(Port, 0) << "the test server could not start";
}

Net::ConnectionSettings Settings(std::uint16_t port, const std::string& version, const std::string& region) {
  Net::ConnectionSettings settings;
  settings.Port = port;
  settings.AppVersion = version;
  settings.Region = region;
  return settings;
}

TestClient::TestClient() {
  // The recorder needs the client for OnEvent, so the pointer is set before the handler is added.
  Log.Client = &Client;
  Client.AddHandler(&Log);
}

// The client holds a pointer to Log, so the handler is removed before the members are destroyed.
TestClient::~TestClient() { Client.RemoveHandler(&Log); }

// Returns the next report of this kind that no earlier call has passed. The position in the log is
// kept between calls, and reports of other kinds are skipped for good: with RoomCreated,
// RoomJoined in the log, waiting for RoomJoined moves past both, and a later wait for RoomCreated
// does not find the first. On timeout the result holds nothing but the kind.
Report TestClient::WaitFor(Kind kind) {
  Report found{kind};
  bool arrived = WaitUntil([&] {
    for (; next < Log.Reports.size(); ++next) {
      if (Log.Reports[next].What == kind) {
        // Moving on past the match keeps the next call from returning the same report again.
        found = Log.Reports[next++];
        return true;
      }
    }
    return false;
  });
  EXPECT_TRUE(arrived) << "no report of kind " << static_cast<int>(kind) << " arrived";
  return found;
}

bool TestClient::WaitUntil(const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
  // The condition is checked first, so one that already holds returns at once without servicing.
  // Between checks only this client is serviced; other clients of the test stand still meanwhile.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "a condition did not come true in time";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Client.Service();
  }
  return true;
}

// Looks at the whole log from the start, whatever WaitFor has passed, and does not wait.
std::vector<Report> TestClient::All(Kind kind) const {
  std::vector<Report> matching;
  for (const Report& report : Log.Reports) {
    if (report.What == kind) {
      matching.push_back(report);
    }
  }
  return matching;
}

std::unique_ptr<TestClient> Connected(const Net::ConnectionSettings& settings, const std::string& nickname) {
  auto client = std::make_unique<TestClient>();
  EXPECT_TRUE(client->Client.Connect(settings));
  client->WaitFor(Kind::Connected);
  if (!nickname.empty()) {
    client->Client.SetNickname(nickname);
  }
  return client;
}

// Waits for RoomJoined, the later of the two reports, so RoomCreated is already passed and can be
// found afterwards only with All.
void Create(TestClient& client, const std::string& name, const Net::RoomOptions& options) {
  EXPECT_TRUE(client.Client.CreateRoom(name, options));
  client.WaitFor(Kind::RoomJoined);
}

// For joins that must succeed: a refusal is not looked at, and the wait runs until its time limit.
void Join(TestClient& client, const std::string& name) {
  EXPECT_TRUE(client.Client.JoinRoom(name));
  client.WaitFor(Kind::RoomJoined);
}

}  // namespace NetTest
