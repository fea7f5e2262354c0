/*
 * Runs the network client, and in places a bare protocol peer, against a real server to check how
 * connections open, are refused, break and close. A TestClient records what its handlers are told,
 * and waiting on it runs Service, which hands over reports that have arrived; a client nobody
 * waits on is therefore an unserviced one. RawPeer sends bytes that the proper client would not,
 * or stays silent. Where one connection is to fail, another member of the same room often stands
 * by to show that the server and the room carry on.
 */
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>

#include <gtest/gtest.h>

#include "NetTest.h"
#include "RawPeer.h"

namespace NetTest {
namespace {

using Net::DisconnectCause;
using Net::ErrorCode;
namespace pb = zentoro::proto;

// Gametype is set as a property and also named for the lobby, since the random joins below choose
// a room by it.
Net::RoomOptions Listed(const std::string& gameType) {
  Net::RoomOptions options;
  options.Properties = {{"Gametype", gameType}};
  options.LobbyProperties = {"Gametype"};
  return options;
}

// Proves a member still gets its own events through the room.
void ExpectEchoed(TestClient& member) {
  // Counts from what is already recorded, so earlier events do no harm. Receivers::All includes
  // the sender, which lets one member test the way to the server and back alone.
  std::size_t before = member.All(Kind::Event).size();
  ASSERT_TRUE(member.Client.SendEvent(5, 1.0f, Net::Receivers::All));
  member.WaitUntil([&] { return member.All(Kind::Event).size() == before + 1; });
}

// A caller that sleeps between Service calls learns from the signal that a
// report waits: the server's welcome, and the ending a Disconnect leaves.
TEST(ConnectionTest, ArrivalSignalTellsThatAReportWaits) {
  // Outlives the client, whose closing connection may still signal.
  std::mutex mutex;
  std::condition_variable signalled;
  int signals = 0;
  TestServer server;
  TestClient client;
  // Set before Connect, so that the welcome cannot arrive before there is anyone to signal. The
  // counter is guarded because the signal may come from another thread while the test waits.
  client.Client.SetArrivalSignal([&] {
    std::lock_guard lock(mutex);
    ++signals;
    signalled.notify_all();
  });
  ASSERT_TRUE(client.Client.Connect(Settings(server.Port)));
  {
    std::unique_lock lock(mutex);
    // Nothing calls Service during this wait, so the signal has to come from the connection
    // itself. The predicate also covers a signal that was raised before the wait began.
    ASSERT_TRUE(signalled.wait_for(lock, WAIT_LIMIT, [&] { return signals > 0; })) << "no signal without Service";
  }
  client.WaitFor(Kind::Connected);
  int before;
  {
    std::lock_guard lock(mutex);
    before = signals;
  }
  client.Client.Disconnect();
  {
    std::lock_guard lock(mutex);
    // Read straight after Disconnect without waiting: the signal for the ending has to be raised
    // by the time the call returns. The report itself is handed over only by the next Service.
    EXPECT_GT(signals, before) << "the ending of Disconnect";
  }
  client.Client.Service();
  EXPECT_EQ(client.All(Kind::Disconnected).size(), 1u);
}

TEST(ConnectionTest, WrongAppIdIsRefused) {
  TestServer server;
  TestClient client;
  Net::ConnectionSettings settings = Settings(server.Port);
  settings.AppId = "someone-else";
  ASSERT_TRUE(client.Client.Connect(settings));
  Report refused = client.WaitFor(Kind::Disconnected);
  EXPECT_EQ(refused.Cause, DisconnectCause::Refused);
  EXPECT_NE(refused.Message.find("application id \"someone-else\""), std::string::npos) << refused.Message;
  // The refusal comes in place of the welcome, so the client was at no moment reported as
  // connected.
  EXPECT_TRUE(client.All(Kind::Connected).empty());
  EXPECT_EQ(client.Client.State(), Net::ClientState::Disconnected);
}

TEST(ConnectionTest, WorldsDifferingInVersionOrRegionNeverMeet) {
  struct Case {
    const char* Version;
    const char* Region;
    bool Meets;
  };
  TestServer server;
  auto master = Connected(Settings(server.Port, "1.0", "eu"));
  Create(*master, "shared", Listed("Bingo"));
  // The matching world comes last. By then the master's room has stood through two strangers, and
  // it must still be open to the third.
  for (const Case& c : {Case{"1.1", "eu", false}, Case{"1.0", "us", false}, Case{"1.0", "eu", true}}) {
    SCOPED_TRACE(std::string(c.Version) + " " + c.Region);
    auto client = Connected(Settings(server.Port, c.Version, c.Region));
    client->Client.JoinRandomRoom({{"Gametype", "Bingo"}});
    if (c.Meets) {
      client->WaitFor(Kind::RoomJoined);
      continue;
    }
    EXPECT_EQ(client->WaitFor(Kind::RandomJoinFailed).Code, ErrorCode::NoMatchingRoom);
    // Asking by name goes around the filter of the random join, so this shows that the room is out
    // of reach in the other world and not merely a poor match.
    client->Client.JoinRoom("shared");
    EXPECT_EQ(client->WaitFor(Kind::RoomJoinFailed).Code, ErrorCode::RoomNotFound);
    // Room names are unique within a world only.
    client->Client.CreateRoom("shared", Listed("Bingo"));
    client->WaitFor(Kind::RoomCreated);
  }
  // Number 2 goes to the first player to enter after the master. Had either stranger got in, the
  // numbers would have moved on.
  EXPECT_EQ(master->WaitFor(Kind::PlayerEntered).Player.Number, 2);
}

TEST(ConnectionTest, BadInputClosesOnlyTheOffendingConnection) {
  // SaysHello also decides whether the peer joins the member's room first. A peer that offends
  // before its hello can be in no room, so there is no departure to look for afterwards.
  struct Case {
    const char* Name;
    bool SaysHello;
    std::function<void(RawPeer&)> Offend;
    ErrorCode Expected;
  };
  pb::ClientMessage lobby;
  // Calling the mutable accessor is enough to choose this request, though it has no fields to
  // fill. Without the call the message would hold no request at all.
  lobby.mutable_join_lobby();
  pb::ClientMessage hello;
  hello.mutable_hello()->set_app_id("zentoro");
  // Two entries are well formed and wrong in another way. The text frame carries a valid lobby
  // request and only its frame type is wrong. The empty one decodes, since protobuf reads zero
  // bytes as a message with nothing set, and fails for holding no request.
  const Case cases[] = {
      {"undecodable bytes", true, [](RawPeer& p) { p.SendBytes("\xff\xff\xff\x01garbage"); },
       ErrorCode::MalformedMessage},
      {"a text frame", true, [&](RawPeer& p) { p.SendBytes(lobby.SerializeAsString(), false); },
       ErrorCode::MalformedMessage},
      {"a message without a request", true, [](RawPeer& p) { p.SendBytes(""); }, ErrorCode::MalformedMessage},
      {"a second hello", true, [&](RawPeer& p) { p.Send(hello); }, ErrorCode::ProtocolViolation},
      {"a request before the hello", false, [&](RawPeer& p) { p.Send(lobby); }, ErrorCode::ProtocolViolation},
  };
  TestServer server;
  auto member = Connected(Settings(server.Port));
  Create(*member, "room", {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    RawPeer peer(server.Port);
    if (c.SaysHello) {
      peer.Hello();
      pb::ClientMessage join;
      join.mutable_join_room()->set_name("room");
      peer.Send(join);
      ASSERT_TRUE(peer.ReceiveUntil(pb::ServerMessage::kRoomJoined));
      // The member must have seen the peer enter before the offence, so that the PlayerLeft
      // awaited below belongs to this case.
      member->WaitFor(Kind::PlayerEntered);
    }
    c.Offend(peer);
    auto goodbye = peer.ReceiveUntil(pb::ServerMessage::kGoodbye);
    ASSERT_TRUE(goodbye);
    // The code on the wire and the client's ErrorCode are different enum types, compared as
    // numbers, so the two lists have to keep the same values.
    EXPECT_EQ(static_cast<int>(goodbye->goodbye().code()), static_cast<int>(c.Expected));
    // The goodbye is the last message: nothing follows it but the close.
    EXPECT_FALSE(peer.Receive());
    EXPECT_EQ(peer.CloseCode(), 1008);
    if (c.SaysHello) {
      member->WaitFor(Kind::PlayerLeft);
    }
    // Checked after every case, so a connection or room damaged by one offence is reported under
    // that case's name.
    ExpectEchoed(*member);
  }
  EXPECT_TRUE(member->All(Kind::Disconnected).empty());
  EXPECT_EQ(member->Client.CurrentRoom()->PlayerCount(), 1);
}

TEST(ConnectionTest, LimitsAreAnsweredWithErrorsAndKeepWhatIsStored) {
  Net::ServerSettings settings;
  settings.Limits.MaxNameBytes = 8;
  settings.Limits.MaxTextBytes = 16;
  settings.Limits.MaxPlayerProperties = 2;
  settings.Limits.MaxRoomProperties = 2;
  TestServer server(settings);
  auto player = Connected(Settings(server.Port), "Ann");
  // These stored values count towards the limits of 2. Adding "b" and "c" to "avatar" would make
  // three properties, as "s" and "t" would beside "Round".
  player->Client.SetPlayerProperties({{"avatar", 1}});
  Net::RoomOptions options;
  options.Properties = {{"Round", 1}};
  Create(*player, "room", options);

  struct Case {
    const char* Name;
    std::function<void(Net::ServiceClient&)> Request;
    ErrorCode Expected;
  };
  // The refused values are one past their limit: nine bytes for a name of at most 8, and 17 for a
  // text of at most 16.
  const Case cases[] = {
      {"nickname too long", [](auto& c) { c.SetNickname("ninechars"); }, ErrorCode::NameTooLong},
      {"property name too long", [](auto& c) { c.SetPlayerProperties({{"ninechars", 1}}); }, ErrorCode::NameTooLong},
      {"empty property name", [](auto& c) { c.SetRoomProperties({{"", 1}}); }, ErrorCode::InvalidRequest},
      {"text too long", [](auto& c) { c.SetPlayerProperties({{"avatar", std::string(17, 'x')}}); },
       ErrorCode::ValueTooLong},
      {"too many player properties", [](auto& c) { c.SetPlayerProperties({{"b", 1}, {"c", 2}}); },
       ErrorCode::TooManyProperties},
      {"too many room properties", [](auto& c) { c.SetRoomProperties({{"s", 1}, {"t", 2}}); },
       ErrorCode::TooManyProperties},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Request(player->Client);
    // The same client makes all the requests in turn, so each one also shows that the error before
    // it left the connection open.
    Report error = player->WaitFor(Kind::Error);
    EXPECT_EQ(error.Code, c.Expected);
    EXPECT_FALSE(error.Message.empty());
  }
  // The name is too long here as well, but being in a room is what gets reported. The newcomer
  // below, who is in none, is told about the name.
  player->Client.CreateRoom("ninechars", {});
  EXPECT_EQ(player->WaitFor(Kind::RoomCreateFailed).Code, ErrorCode::AlreadyInRoom);

  auto newcomer = Connected(Settings(server.Port));
  newcomer->Client.CreateRoom("ninechars", {});
  EXPECT_EQ(newcomer->WaitFor(Kind::RoomCreateFailed).Code, ErrorCode::NameTooLong);
  Join(*newcomer, "room");
  // A newcomer's copy is filled by the server, so it shows what is really stored there. Ann's own
  // copy could not prove that the refused values were dropped.
  const Net::RoomInfo& room = *newcomer->Client.CurrentRoom();
  EXPECT_EQ(room.Properties, (Net::PropertyMap{{"Round", 1}}));
  EXPECT_EQ(room.Players[0].Nickname, "Ann");
  EXPECT_EQ(room.Players[0].Properties, (Net::PropertyMap{{"avatar", 1}}));
}

TEST(ConnectionTest, OversizedMessageClosesTheConnectionWithItsCause) {
  Net::ServerSettings settings;
  settings.Limits.MaxMessageBytes = 512;
  TestServer server(settings);
  auto player = Connected(Settings(server.Port));
  // The name alone is 600 bytes, over the 512 a whole message may have. It breaks the name limit
  // too, but the size of the message decides, so the connection ends where a long name alone would
  // only get an error.
  player->Client.SetNickname(std::string(600, 'n'));
  Report ended = player->WaitFor(Kind::Disconnected);
  EXPECT_EQ(ended.Cause, DisconnectCause::MessageTooLarge);
}

TEST(ConnectionTest, HeartbeatDropsASilentPeerButNotAClientThatIsNotServiced) {
  Net::ServerSettings settings;
  settings.KeepAliveMs = 300;
  TestServer server(settings);
  // The order of joining gives the numbers used below: the paused client is 1, the watcher 2 and
  // the silent peer 3.
  auto paused = Connected(Settings(server.Port));
  Create(*paused, "room", {});
  auto watcher = Connected(Settings(server.Port));
  Join(*watcher, "room");
  RawPeer silent(server.Port);
  silent.Hello();
  pb::ClientMessage join;
  join.mutable_join_room()->set_name("room");
  silent.Send(join);
  ASSERT_TRUE(silent.ReceiveUntil(pb::ServerMessage::kRoomJoined));

  // From here on neither the silent peer reads nor the paused client is serviced.
  Report left = watcher->WaitFor(Kind::PlayerLeft);
  EXPECT_EQ(left.Player.Number, 3);
  // The paused client is still counted. Its heartbeats are answered without Service, so a program
  // that stalls for a while keeps its place.
  EXPECT_EQ(watcher->Client.CurrentRoom()->PlayerCount(), 2);

  ExpectEchoed(*paused);
  EXPECT_TRUE(paused->All(Kind::Disconnected).empty());
  // The watcher receives the paused client's event too, from sender 1, so the room still links the
  // two after the third has been dropped.
  EXPECT_EQ(watcher->WaitFor(Kind::Event).Sender, 1);
}

TEST(ConnectionTest, HandlersMayChangeRegistrationsWhileHandling) {
  // Records the report first and then runs OnFirst, so the registrations change while the client
  // is still going through its handlers.
  struct Switcher : Recorder {
    std::function<void()> OnFirst;
    void OnConnected() override {
      Recorder::OnConnected();
      OnFirst();
    }
  };
  TestServer server;
  TestClient client;
  Switcher switcher;
  Recorder removed;
  Recorder added;
  switcher.OnFirst = [&] {
    // The removed handler stands behind the switcher and would have been next to hear of this
    // connection; it must hear nothing. The added one must not be given the report in progress,
    // only those that follow.
    client.Client.RemoveHandler(&removed);
    client.Client.AddHandler(&added);
  };
  client.Client.AddHandler(&switcher);
  client.Client.AddHandler(&removed);
  client.Client.Connect(Settings(server.Port));
  client.WaitFor(Kind::Connected);
  client.Client.JoinLobby();
  client.WaitFor(Kind::LobbyJoined);
  // The handlers are declared after the client and so are destroyed before it. Unregistering them
  // keeps the client from calling a dead handler when it closes.
  client.Client.RemoveHandler(&switcher);
  client.Client.RemoveHandler(&added);

  // The switcher hears of the connection and the lobby. The added handler, registered during the
  // first, has only the lobby.
  EXPECT_EQ(switcher.Reports.size(), 2u);
  EXPECT_TRUE(removed.Reports.empty());
  ASSERT_EQ(added.Reports.size(), 1u);
  EXPECT_EQ(added.Reports[0].What, Kind::LobbyJoined);
}

std::size_t ThreadCount() {
  // Linux lists one directory entry for each thread of the process. The server's threads run in
  // this process too, so the count is only comparable while the same connections are open.
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                                std::filesystem::directory_iterator()));
}

TEST(ConnectionTest, DisconnectTakesEffectAtOnceAndAllowsReconnecting) {
  TestServer server;
  auto stayer = Connected(Settings(server.Port));
  Create(*stayer, "room", {});
  auto client = Connected(Settings(server.Port));
  Join(*client, "room");
  std::size_t threadsConnected = ThreadCount();
  // The answer to this request is left on its way on purpose, so that the disconnect has something
  // outstanding to discard.
  client->Client.JoinLobby();

  client->Client.Disconnect();
  EXPECT_FALSE(client->Client.IsConnected());
  EXPECT_EQ(client->Client.CurrentRoom(), nullptr);
  EXPECT_FALSE(client->Client.SendEvent(1, 1));
  // Connects again before Service has handed over the old ending. That report must still come, and
  // ahead of the new connection's welcome.
  ASSERT_TRUE(client->Client.Connect(Settings(server.Port)));
  EXPECT_EQ(client->WaitFor(Kind::Disconnected).Cause, DisconnectCause::ClientRequest);
  client->WaitFor(Kind::Connected);
  // The lobby answer of the old connection is dropped, not handed over late.
  EXPECT_TRUE(client->All(Kind::LobbyJoined).empty());
  EXPECT_EQ(stayer->WaitFor(Kind::PlayerLeft).Player.Number, 2);
  // The closed connection's threads end: as many run as before the reconnect.
  client->WaitUntil([&] { return ThreadCount() == threadsConnected; });
}

}  // namespace
}  // namespace NetTest
