// A player whose connection breaks gets its place back: the client library
// reconnects by itself through a relay that the tests cut, the server
// recognises the player by its token and sends it what it missed.
#include <gtest/gtest.h>

#include "NetTest.h"
#include "Relay.h"
#include "net/client/Reconnect.h"
#include "net/server/EventLog.h"

namespace NetTest {
namespace {

using Net::ClientState;
using Net::DisconnectCause;
using Net::ErrorCode;
using std::chrono::steady_clock;

Net::RoomOptions Kept(int playerTtlMs, bool isPrivate = false) {
  Net::RoomOptions options;
  options.MaxPlayers = 2;
  options.PlayerTimeToLive = playerTtlMs;
  options.IsPrivate = isPrivate;
  return options;
}

// A time source for the reconnect schedule that moves only when told.
struct ManualTime {
  steady_clock::time_point Now = steady_clock::now();
  void Drive(Net::ServiceClient& client) {
    client.SetTimeSource([this] { return Now; });
  }
  void Advance(std::chrono::milliseconds by) { Now += by; }
};

// A master connected straight to the server, a guest through the relay.
struct Pair {
  explicit Pair(const TestServer& server, const Net::RoomOptions& options = Kept(60000))
      : relay(server.Port),
        master(Connected(Settings(server.Port), "Master")),
        guest(Connected(Settings(relay.Port()), "Guest")) {
    time.Drive(guest->Client);
    Create(*master, "room", options);
    Join(*guest, "room");
    master->WaitFor(Kind::PlayerEntered);
  }
  Relay relay;
  std::unique_ptr<TestClient> master;
  std::unique_ptr<TestClient> guest;
  ManualTime time;
};

std::vector<int> Payloads(const std::vector<Report>& events) {
  std::vector<int> payloads;
  for (const Report& event : events) {
    payloads.push_back(std::get<int>(event.Payload));
  }
  return payloads;
}

TEST(RejoinTest, ACutPlayerComesBackAsItselfAndIsSentWhatItMissedOnce) {
  TestServer server;
  Pair pair(server);
  TestClient& master = *pair.master;
  TestClient& guest = *pair.guest;
  master.Client.SendEvent(5, 1);
  EXPECT_EQ(guest.WaitFor(Kind::Event).Seq, 1);
  guest.Client.SendEvent(5, 2);
  master.WaitFor(Kind::Event);

  pair.relay.Cut();
  Report lost = guest.WaitFor(Kind::Reconnecting);
  EXPECT_EQ(lost.Cause, DisconnectCause::ConnectionLost);
  EXPECT_EQ(guest.Client.State(), ClientState::Reconnecting);
  ASSERT_NE(guest.Client.CurrentRoom(), nullptr);
  Report left = master.WaitFor(Kind::PlayerLeft);
  EXPECT_EQ(left.Player.Number, 2);
  EXPECT_TRUE(left.Player.IsInactive);

  // Raised while the guest is away; the echo of the last shows the server has both.
  master.Client.SendEvent(5, 3);
  master.Client.SendEvent(5, 4, Net::Receivers::All);
  master.WaitFor(Kind::Event);
  pair.time.Advance(Net::ReconnectDelay(1));

  EXPECT_EQ(guest.WaitFor(Kind::RoomRejoined).Count, 2);
  EXPECT_EQ(guest.Client.State(), ClientState::Connected);
  EXPECT_EQ(guest.Client.OwnPlayer()->Number, 2);
  EXPECT_EQ(guest.Client.OwnPlayer()->Nickname, "Guest");
  Report returned = master.WaitFor(Kind::PlayerReturned);
  EXPECT_EQ(returned.Player.Number, 2);
  EXPECT_FALSE(master.Client.CurrentRoom()->FindPlayer(2)->IsInactive);

  master.Client.SendEvent(5, 5);
  guest.WaitUntil([&] { return guest.All(Kind::Event).size() == 4; });
  std::vector<Report> events = guest.All(Kind::Event);
  // The guest's own event 2 is not sent back: it made it itself.
  EXPECT_EQ(Payloads(events), (std::vector<int>{1, 3, 4, 5}));
  std::vector<bool> replayed;
  std::vector<int> seqs;
  for (const Report& event : events) {
    replayed.push_back(event.Replayed);
    seqs.push_back(event.Seq);
  }
  EXPECT_EQ(replayed, (std::vector<bool>{false, true, true, false}));
  EXPECT_EQ(seqs, (std::vector<int>{1, 3, 4, 5}));
  EXPECT_TRUE(guest.All(Kind::Disconnected).empty());
  EXPECT_TRUE(guest.All(Kind::Connected).size() == 1);
}

TEST(RejoinTest, EventsLostInABrokenConnectionOrSentWhileAwayReachTheOthersOnceInOrderAfterTheRejoin) {
  TestServer server;
  Pair pair(server);
  TestClient& master = *pair.master;
  TestClient& guest = *pair.guest;
  guest.Client.SendEvent(5, 1);
  master.WaitFor(Kind::Event);

  // The network goes quiet: the guest's next event never reaches the server.
  pair.relay.Swallow(true);
  EXPECT_TRUE(guest.Client.SendEvent(5, 2));
  pair.relay.Cut();
  guest.WaitFor(Kind::Reconnecting);
  EXPECT_TRUE(guest.Client.SendEvent(5, 3)) << "an event raised while away waits for the place";
  EXPECT_TRUE(guest.Client.SendEvent(5, 4));
  pair.relay.Swallow(false);
  pair.time.Advance(Net::ReconnectDelay(1));
  guest.WaitFor(Kind::RoomRejoined);

  master.WaitUntil([&] { return master.All(Kind::Event).size() >= 4; });
  guest.Client.SendEvent(5, 5);
  master.WaitUntil([&] { return master.All(Kind::Event).size() >= 5; });
  EXPECT_EQ(Payloads(master.All(Kind::Event)), (std::vector<int>{1, 2, 3, 4, 5}));

  // An app started anew with the token has sent nothing from this client:
  // its own events come to it in the replay, and none goes out twice.
  auto fresh = std::make_unique<TestClient>();
  std::optional<Net::RejoinInfo> place = guest.Client.Rejoinable();
  ASSERT_TRUE(place);
  pair.guest.reset();
  master.WaitFor(Kind::PlayerLeft);
  ASSERT_TRUE(fresh->Client.Rejoin(Settings(server.Port), place->RoomName, place->Token, 0));
  EXPECT_EQ(fresh->WaitFor(Kind::RoomRejoined).Count, 5);
  // Anything sent again would reach the master before the next event.
  fresh->Client.SendEvent(5, 6);
  master.WaitUntil([&] { return master.All(Kind::Event).size() >= 6; });
  EXPECT_EQ(Payloads(master.All(Kind::Event)), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(RejoinTest, AFreshClientWithTheStoredTokenGetsTheWholeLogItsOwnEventsIncluded) {
  // With several server threads the new connection may have to move to the room's.
  for (auto [isPrivate, threads] : {std::pair{false, 1}, std::pair{true, 1}, std::pair{false, 4}}) {
    SCOPED_TRACE(std::string(isPrivate ? "private room, " : "public room, ") + std::to_string(threads) + " threads");
    Net::ServerSettings settings;
    settings.Threads = static_cast<std::uint32_t>(threads);
    TestServer server(settings);
    auto master = Connected(Settings(server.Port), "Master");
    Create(*master, "room", Kept(60000, isPrivate));
    auto guest = Connected(Settings(server.Port), "Guest");
    if (isPrivate) {
      guest->Client.JoinRoomByCode(master->Client.CurrentRoom()->Code, {});
      guest->WaitFor(Kind::RoomJoined);
    } else {
      Join(*guest, "room");
    }
    master->Client.SendEvent(7, 10);
    guest->WaitFor(Kind::Event);
    guest->Client.SendEvent(7, 20);
    guest->Client.SendEvent(7, 30, Net::Receivers::All);
    guest->WaitFor(Kind::Event);
    std::optional<Net::RejoinInfo> stored = guest->Client.Rejoinable();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->LastSeq, 3);
    EXPECT_EQ(stored->Token.size(), 32u);
    EXPECT_NE(stored->Token, master->Client.Rejoinable()->Token);

    // The app is gone without a word, and starts again with what it stored.
    guest.reset();
    EXPECT_TRUE(master->WaitFor(Kind::PlayerLeft).Player.IsInactive);
    auto restarted = std::make_unique<TestClient>();
    ASSERT_TRUE(restarted->Client.Rejoin(Settings(server.Port), stored->RoomName, stored->Token, 0));
    restarted->WaitFor(Kind::Connected);
    EXPECT_EQ(restarted->WaitFor(Kind::RoomRejoined).Count, 3);
    EXPECT_EQ(restarted->Client.OwnPlayer()->Number, 2);
    std::vector<Report> events = restarted->All(Kind::Event);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(Payloads(events), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(events[0].Sender, 1);
    EXPECT_EQ(events[1].Sender, 2);
    EXPECT_EQ(events[2].Sender, 2);
    EXPECT_TRUE(events[0].Replayed && events[1].Replayed && events[2].Replayed);
    EXPECT_EQ(master->WaitFor(Kind::PlayerReturned).Player.Number, 2);
  }
}

TEST(RejoinTest, ATokenThatNamesNoPlaceIsRefused) {
  TestServer server;
  auto master = Connected(Settings(server.Port));
  Create(*master, "room", Kept(60000));
  auto guest = Connected(Settings(server.Port));
  Join(*guest, "room");
  Net::RejoinInfo masters = *master->Client.Rejoinable();
  Net::RejoinInfo guests = *guest->Client.Rejoinable();
  guest.reset();
  master->WaitFor(Kind::PlayerLeft);

  struct Case {
    const char* Name;
    std::string Room;
    std::string Token;
    int Since;
    ErrorCode Expected;
  };
  const Case cases[] = {
      {"a wrong token", "room", std::string(32, '0'), 0, ErrorCode::RejoinRefused},
      {"no token", "room", "", 0, ErrorCode::RejoinRefused},
      {"a room that does not exist", "elsewhere", guests.Token, 0, ErrorCode::RejoinRefused},
      {"a player still connected", "room", masters.Token, 0, ErrorCode::PlayerStillConnected},
      {"events past the log", "room", guests.Token, 5, ErrorCode::InvalidRequest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TestClient client;
    ASSERT_TRUE(client.Client.Rejoin(Settings(server.Port), c.Room, c.Token, c.Since));
    Report refused = client.WaitFor(Kind::RejoinFailed);
    EXPECT_EQ(refused.Code, c.Expected);
    EXPECT_EQ(refused.Message.find(guests.Token), std::string::npos);
    EXPECT_TRUE(client.Client.IsConnected());
    EXPECT_EQ(client.Client.CurrentRoom(), nullptr);
    EXPECT_FALSE(client.Client.Rejoinable());
  }
  // The place is still the guest's after all of that.
  EXPECT_TRUE(master->Client.CurrentRoom()->FindPlayer(2)->IsInactive);
}

TEST(RejoinTest, ATokenWhoseTimeToLivePassedIsRefusedAndTheReconnectGivesUp) {
  TestServer server;
  Pair pair(server, Kept(300));
  pair.relay.Refuse(true);
  pair.relay.Cut();
  pair.guest->WaitFor(Kind::Reconnecting);
  // The master's copy loses the player once the server has removed it.
  pair.master->WaitUntil([&] { return pair.master->Client.CurrentRoom()->PlayerCount() == 1; });
  pair.relay.Refuse(false);
  Net::RejoinInfo stored = *pair.guest->Client.Rejoinable();

  TestClient late;
  late.Client.Rejoin(Settings(server.Port), stored.RoomName, stored.Token, stored.LastSeq);
  EXPECT_EQ(late.WaitFor(Kind::RejoinFailed).Code, ErrorCode::RejoinRefused);

  // The guest's first attempt would come after the time-to-live: it gives up.
  pair.time.Advance(Net::ReconnectDelay(1));
  EXPECT_EQ(pair.guest->WaitFor(Kind::RejoinFailed).Code, ErrorCode::RejoinRefused);
  EXPECT_EQ(pair.guest->WaitFor(Kind::Disconnected).Cause, DisconnectCause::ConnectionLost);
  EXPECT_EQ(pair.guest->Client.State(), ClientState::Disconnected);
  EXPECT_FALSE(pair.guest->Client.Rejoinable());
}

TEST(RejoinTest, AServerThatCameBackWithoutTheRoomRefusesAndTheClientStaysConnected) {
  auto first = std::make_unique<TestServer>();
  Pair pair(*first);
  pair.relay.Cut();
  pair.guest->WaitFor(Kind::Reconnecting);
  first.reset();
  TestServer second;
  pair.relay.Retarget(second.Port);
  pair.time.Advance(Net::ReconnectDelay(1));
  Report refused = pair.guest->WaitFor(Kind::RejoinFailed);
  EXPECT_EQ(refused.Code, ErrorCode::RejoinRefused);
  EXPECT_EQ(pair.guest->Client.State(), ClientState::Connected);
  EXPECT_EQ(pair.guest->Client.CurrentRoom(), nullptr);
  EXPECT_TRUE(pair.guest->All(Kind::Disconnected).empty());
}

TEST(RejoinTest, ReconnectDelaysDoubleFromHalfASecondToFour) {
  const std::pair<int, int> schedule[] = {{1, 500}, {2, 1000}, {3, 2000}, {4, 4000}, {5, 4000}, {50, 4000}};
  for (auto [attempt, ms] : schedule) {
    EXPECT_EQ(Net::ReconnectDelay(attempt), std::chrono::milliseconds(ms)) << "attempt " << attempt;
  }
}

TEST(RejoinTest, AttemptsFollowTheScheduleUntilTheTimeToLiveIsOver) {
  TestServer server;
  Pair pair(server, Kept(10000));
  TestClient& guest = *pair.guest;
  pair.relay.Refuse(true);
  pair.relay.Cut();
  guest.WaitFor(Kind::Reconnecting);
  // Attempts start 0.5, 1.5, 3.5 and 7.5 s after the break; the next would
  // start at 11.5 s, past the 10 s the place is kept, so the fourth is the last.
  for (int attempt = 1; attempt <= 4; ++attempt) {
    SCOPED_TRACE(attempt);
    pair.time.Advance(Net::ReconnectDelay(attempt));
    EXPECT_EQ(guest.Client.State(), ClientState::Reconnecting);
    guest.WaitUntil([&] { return pair.relay.Accepted() == 1 + attempt; });
  }
  EXPECT_EQ(guest.WaitFor(Kind::RejoinFailed).Code, ErrorCode::RejoinRefused);
  EXPECT_EQ(guest.WaitFor(Kind::Disconnected).Cause, DisconnectCause::ConnectFailed);
  pair.time.Advance(std::chrono::seconds(60));
  guest.Client.Service();
  EXPECT_EQ(pair.relay.Accepted(), 5);
}

TEST(RejoinTest, AClientThatLeftOrWasToldToGoDoesNotReconnect) {
  enum class Exit { Disconnect, LeaveThenCut, ServerStops, LeaveWhileReconnecting };
  for (Exit how : {Exit::Disconnect, Exit::LeaveThenCut, Exit::ServerStops, Exit::LeaveWhileReconnecting}) {
    SCOPED_TRACE(static_cast<int>(how));
    TestServer server;
    Pair pair(server);
    TestClient& guest = *pair.guest;
    DisconnectCause expected = DisconnectCause::ClientRequest;
    switch (how) {
      case Exit::Disconnect:
        guest.Client.Disconnect();
        break;
      case Exit::LeaveThenCut:
        guest.Client.LeaveRoom(true);
        guest.WaitFor(Kind::RoomLeft);
        EXPECT_FALSE(guest.Client.Rejoinable());
        pair.relay.Cut();
        expected = DisconnectCause::ConnectionLost;
        break;
      case Exit::ServerStops:
        server.Server.Stop();
        expected = DisconnectCause::ServerShutdown;
        break;
      case Exit::LeaveWhileReconnecting:
        pair.relay.Cut();
        guest.WaitFor(Kind::Reconnecting);
        EXPECT_TRUE(guest.Client.LeaveRoom(false));
        EXPECT_EQ(guest.Client.CurrentRoom(), nullptr);
        break;
    }
    EXPECT_EQ(guest.WaitFor(Kind::Disconnected).Cause, expected);
    pair.time.Advance(std::chrono::seconds(60));
    guest.Client.Service();
    EXPECT_EQ(guest.Client.State(), ClientState::Disconnected);
    EXPECT_EQ(guest.All(Kind::Reconnecting).size(), how == Exit::LeaveWhileReconnecting ? 1u : 0u);
    EXPECT_EQ(pair.relay.Accepted(), 1);
  }
}

TEST(RejoinTest, AFullLogRefusesTheNextEventAndARoomWithoutTimeToLiveKeepsNone) {
  for (int playerTtlMs : {60000, 0}) {
    SCOPED_TRACE(playerTtlMs);
    Net::ServerSettings settings;
    settings.Limits.MaxEventsPerSecond = 100000;
    TestServer server(settings);
    auto player = Connected(Settings(server.Port));
    Create(*player, "room", Kept(playerTtlMs));
    for (std::size_t i = 0; i < Net::EventLog::MAX_EVENTS; ++i) {
      player->Client.SendEvent(1, static_cast<int>(i), Net::Receivers::Others);
    }
    player->Client.SendEvent(2, -1, Net::Receivers::All);
    if (playerTtlMs == 0) {
      Report echoed = player->WaitFor(Kind::Event);
      EXPECT_EQ(echoed.Seq, 0);
      EXPECT_TRUE(player->All(Kind::Error).empty());
      continue;
    }
    Report refused = player->WaitFor(Kind::Error);
    EXPECT_EQ(refused.Code, ErrorCode::EventLogFull);
    EXPECT_TRUE(player->All(Kind::Event).empty());
  }
}

}  // namespace
}  // namespace NetTest
