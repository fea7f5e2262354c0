#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "NetTest.h"
#include "RawPeer.h"

namespace NetTest {
namespace {

namespace pb = zentoro::proto;

constexpr std::uint32_t THREADS = 4;

Net::ServerSettings Threaded() {
  Net::ServerSettings settings;
  settings.Threads = THREADS;
  settings.Limits.MaxEventsPerSecond = 1'000'000;
  return settings;
}

pb::ClientMessage Create(const std::string& name) {
  pb::ClientMessage create;
  create.mutable_create_room()->set_name(name);
  create.mutable_create_room()->mutable_options()->set_open(true);
  create.mutable_create_room()->mutable_options()->set_visible(true);
  create.mutable_create_room()->mutable_options()->set_max_players(2);
  return create;
}

pb::ClientMessage Numbered(int number) {
  pb::ClientMessage event;
  event.mutable_send_event()->set_code(1);
  event.mutable_send_event()->mutable_payload()->set_int_value(number);
  return event;
}

// Runs `body(i)` on a thread of its own for each i, all at once.
void OnThreads(int count, const std::function<void(int)>& body) {
  std::vector<std::thread> threads;
  for (int i = 0; i < count; ++i) {
    threads.emplace_back(body, i);
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
}

TEST(ThreadsTest, ARoomsEventsStayInOrderPerSenderWhileOtherRoomsRunOnOtherThreads) {
  constexpr int PAIRS = 16;
  constexpr int EVENTS = 300;
  TestServer server(Threaded());
  // Rounds one after the other, each with every pair sending at once; the
  // joiner's events go out right behind its join, before it is in the room.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    OnThreads(PAIRS, [&](int pair) {
      std::string name = "pair-" + std::to_string(round) + "-" + std::to_string(pair);
      RawPeer creator(server.Port);
      creator.Hello();
      creator.Send(Create(name));
      ASSERT_TRUE(creator.ReceiveUntil(pb::ServerMessage::kRoomJoined));
      RawPeer joiner(server.Port);
      joiner.Hello();
      pb::ClientMessage join;
      join.mutable_join_room()->set_name(name);
      joiner.Send(join);
      for (int i = 0; i < EVENTS; ++i) {
        joiner.Send(Numbered(i));
      }
      ASSERT_TRUE(creator.ReceiveUntil(pb::ServerMessage::kPlayerEntered));
      for (int i = 0; i < EVENTS; ++i) {
        creator.Send(Numbered(i));
      }
      for (RawPeer* receiver : {&creator, &joiner}) {
        int sender = receiver == &creator ? 2 : 1;
        for (int i = 0; i < EVENTS; ++i) {
          auto event = receiver->ReceiveUntil(pb::ServerMessage::kEvent);
          ASSERT_TRUE(event) << "event " << i << " of player " << sender << " in " << name;
          EXPECT_EQ(event->event().sender(), static_cast<std::uint32_t>(sender));
          ASSERT_EQ(event->event().payload().int_value(), i) << "from player " << sender << " in " << name;
        }
      }
    });
  }
}

TEST(ThreadsTest, RandomJoinsFromEveryThreadGiveEachSeatOnce) {
  constexpr int ROOMS = 24;
  constexpr int JOINERS = 2 * ROOMS;
  TestServer server(Threaded());
  // The creators' connections are spread over the threads, as the joiners' are.
  std::vector<std::unique_ptr<RawPeer>> creators;
  for (int i = 0; i < ROOMS; ++i) {
    creators.push_back(std::make_unique<RawPeer>(server.Port));
    creators.back()->Hello();
    creators.back()->Send(Create("room-" + std::to_string(i)));
    ASSERT_TRUE(creators.back()->ReceiveUntil(pb::ServerMessage::kRoomJoined));
  }
  std::atomic<int> joined = 0;
  std::atomic<int> refused = 0;
  std::vector<std::string> rooms(JOINERS);
  std::vector<std::unique_ptr<RawPeer>> joiners(JOINERS);
  OnThreads(JOINERS, [&](int i) {
    joiners[i] = std::make_unique<RawPeer>(server.Port);
    joiners[i]->Hello();
    pb::ClientMessage random;
    random.mutable_join_random_room()->set_max_players(2);
    joiners[i]->Send(random);
    while (auto report = joiners[i]->Receive()) {
      if (report->has_room_joined()) {
        ++joined;
        rooms[i] = report->room_joined().room().name();
        EXPECT_EQ(report->room_joined().room().players_size(), 2);
        return;
      }
      if (report->has_join_random_failed()) {
        ++refused;
        EXPECT_EQ(report->join_random_failed().code(), pb::NO_MATCHING_ROOM);
        return;
      }
    }
    ADD_FAILURE() << "joiner " << i << " got no answer";
  });
  EXPECT_EQ(joined, ROOMS);
  EXPECT_EQ(refused, JOINERS - ROOMS);
  std::sort(rooms.begin(), rooms.end());
  rooms.erase(std::remove(rooms.begin(), rooms.end(), ""), rooms.end());
  EXPECT_EQ(std::adjacent_find(rooms.begin(), rooms.end()), rooms.end()) << "a room was given twice";
  // Every creator sees exactly its one partner come in.
  for (auto& creator : creators) {
    auto entered = creator->ReceiveUntil(pb::ServerMessage::kPlayerEntered);
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->player_entered().player().number(), 2u);
  }
  EXPECT_EQ(server.Server.RunningMatches(), static_cast<std::size_t>(ROOMS));
}

}  // namespace
}  // namespace NetTest

namespace NetTest {
namespace {

// The welcome is still queued when the join moves the session to the
// room's thread: the session goes over once, with the welcome sent first.
TEST(ThreadsTest, AJoinRightBehindTheHelloMovesTheSessionOnce) {
  TestServer server(Threaded());
  std::vector<std::unique_ptr<TestClient>> masters;
  for (std::uint32_t i = 0; i < THREADS; ++i) {
    masters.push_back(Connected(Settings(server.Port)));
    NetTest::Create(*masters.back(), "room-" + std::to_string(i), {});
  }
  for (std::uint32_t i = 0; i < THREADS; ++i) {
    SCOPED_TRACE(i);
    RawPeer peer(server.Port);
    pb::ClientMessage hello;
    hello.mutable_hello()->set_app_id("zentoro");
    hello.mutable_hello()->set_app_version("1.0");
    hello.mutable_hello()->set_region("eu");
    pb::ClientMessage join;
    // The system spreads connections over the threads' listening sockets
    // and rooms go to the thread that runs the fewest: most of these joins
    // cross to another thread.
    join.mutable_join_room()->set_name("room-" + std::to_string((i + 1) % THREADS));
    // In one write, so that the server reads both at once.
    ASSERT_TRUE(peer.SendRaw(RawPeer::Frame(2, true, hello.SerializeAsString()) +
                             RawPeer::Frame(2, true, join.SerializeAsString())));
    auto welcome = peer.Receive();
    ASSERT_TRUE(welcome);
    EXPECT_TRUE(welcome->has_welcome());
    auto joined = peer.Receive();
    ASSERT_TRUE(joined);
    EXPECT_TRUE(joined->has_room_joined());
    masters[(i + 1) % THREADS]->WaitFor(Kind::PlayerEntered);
  }
}

TEST(ThreadsTest, AServerOfSeveralThreadsRefusesAPortAnotherServerListensOn) {
  // Its threads' sockets share their port with each other, and would with
  // another server's of the same user.
  TestServer first(Threaded());
  Net::ServerSettings settings = Threaded();
  settings.Port = first.Port;
  Net::Server second(settings);
  EXPECT_EQ(second.Start(), 0);
  auto client = Connected(Settings(first.Port));
  NetTest::Create(*client, "still-served", {});
}

}  // namespace
}  // namespace NetTest
