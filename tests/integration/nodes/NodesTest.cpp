#include <chrono>
#include <thread>

#include "Nodes.h"

namespace NodesTest {
namespace {

using NetTest::Connected;
using NetTest::Kind;

TEST_F(NodesTest, PlayersOfDifferentNodesArePairedAndPlayThroughTheWaitingPlayersNode) {
  auto waiting = Connected(At(0), "ann");
  waiting->Client.SetPlayerProperties({{"avatar", 7}});
  NetTest::Create(*waiting, "match-1", GameRoom());
  auto joiner = Connected(At(1), "bob");
  joiner->Client.SetPlayerProperties({{"avatar", 3}});

  ASSERT_TRUE(JoinRandomly(*joiner));
  EXPECT_EQ(joiner->Client.CurrentRoom()->Name, "match-1");
  // The joiner came to the room's node as itself: name and properties went along.
  NetTest::Report entered = waiting->WaitFor(Kind::PlayerEntered);
  EXPECT_EQ(entered.Player.Nickname, "bob");
  EXPECT_EQ(entered.Player.Properties.at("avatar"), Net::Value(3));
  // No connected report: the app sees one connection throughout.
  EXPECT_EQ(joiner->All(Kind::Connected).size(), 1u);

  joiner->Client.SendEvent(1, Net::Value(42));
  EXPECT_EQ(waiting->WaitFor(Kind::Event).Payload, Net::Value(42));
  waiting->Client.SendEvent(2, Net::Value(43));
  EXPECT_EQ(joiner->WaitFor(Kind::Event).Payload, Net::Value(43));
  EXPECT_EQ(Metric(1, "zentoro_cluster_remote_pairings_total"), 1);
  EXPECT_EQ(Metric(1, "zentoro_cluster_redirects_total"), 1);
  // The full room waits in the shared queue no more.
  EXPECT_TRUE(Eventually([&] { return Metric(0, "zentoro_cluster_waiting_rooms") == 0; }));
}

TEST_F(NodesTest, AFriendCodeMadeOnOneNodeIsJoinedFromAnother) {
  auto host = Connected(At(0), "host");
  Net::RoomOptions options = GameRoom();
  options.IsPrivate = true;
  NetTest::Create(*host, "", options);
  std::string code = host->Client.CurrentRoom()->Code;
  ASSERT_EQ(code.size(), 6u);

  auto friendly = Connected(At(2), "friend");
  friendly->Client.JoinRoomByCode(code, GAME);
  friendly->WaitFor(Kind::RoomJoined);
  EXPECT_EQ(friendly->Client.CurrentRoom()->Code, code);
  EXPECT_EQ(host->WaitFor(Kind::PlayerEntered).Player.Nickname, "friend");
  // The code was the store's before the room was made: the one drawn is
  // the one the room has, and no other is held.
  EXPECT_EQ(KeysLike("zentoro:code:*"), 1);

  // A code that opens nothing anywhere is refused as on a lone server.
  auto stranger = Connected(At(1));
  stranger->Client.JoinRoomByCode(code == "AAAAAA" ? "BBBBBB" : "AAAAAA", {});
  EXPECT_EQ(stranger->WaitFor(Kind::RoomJoinFailed).Code, Net::ErrorCode::RoomNotFound);
}

TEST_F(NodesTest, ARoomIsReachedByNameFromAnyNodeAndItsNameIsTheClustersOnce) {
  auto owner = Connected(At(0), "owner");
  NetTest::Create(*owner, "arena", GameRoom());

  auto visitor = Connected(At(2), "visitor");
  NetTest::Join(*visitor, "arena");
  EXPECT_EQ(owner->WaitFor(Kind::PlayerEntered).Player.Nickname, "visitor");

  auto rival = Connected(At(1));
  rival->Client.CreateRoom("arena", GameRoom());
  EXPECT_EQ(rival->WaitFor(Kind::RoomCreateFailed).Code, Net::ErrorCode::RoomExists);
  // An enter finds the room where it is; it is full, so the join is refused there.
  rival->Client.EnterRoom("arena", GameRoom());
  EXPECT_EQ(rival->WaitFor(Kind::RoomJoinFailed).Code, Net::ErrorCode::RoomFull);

  // A room that no node has is created where it was asked for.
  auto third = Connected(At(1));
  third->Client.EnterRoom("fresh", GameRoom());
  third->WaitFor(Kind::RoomCreated);
}

TEST_F(NodesTest, ARejoinAskedOfAnotherNodeIsSentToTheRoomAndGetsTheMissedEvents) {
  auto owner = Connected(At(0), "owner");
  NetTest::Create(*owner, "long-match", GameRoom(60000));
  auto guest = Connected(At(1), "guest");
  NetTest::Join(*guest, "long-match");
  std::optional<Net::RejoinInfo> place = guest->Client.Rejoinable();
  ASSERT_TRUE(place);
  guest->Client.Disconnect();
  owner->WaitFor(Kind::PlayerLeft);
  owner->Client.SendEvent(5, Net::Value(55));

  // The app asks the node it knows, which is not the room's.
  auto back = std::make_unique<NetTest::TestClient>();
  ASSERT_TRUE(back->Client.Rejoin(At(2), place->RoomName, place->Token, place->LastSeq));
  EXPECT_EQ(back->WaitFor(Kind::RoomRejoined).Count, 1);
  EXPECT_EQ(back->WaitFor(Kind::Event).Payload, Net::Value(55));
  EXPECT_EQ(owner->WaitFor(Kind::PlayerReturned).Player.Nickname, "guest");
}

TEST_F(NodesTest, TwoNodesRacingForOneWaitingPlayerNeverBothGetIt) {
  constexpr int ROUNDS = 25;
  for (int round = 0; round < ROUNDS; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string name = "race-" + std::to_string(round);
    // The last round's room is gone, and out of the queue.
    ASSERT_TRUE(Eventually([&] {
      return Metric(0, "zentoro_rooms") == 0 && Metric(0, "zentoro_cluster_waiting_rooms") == 0;
    }));
    auto waiting = Connected(At(0));
    NetTest::Create(*waiting, name, GameRoom());
    ASSERT_TRUE(Eventually([&] { return Metric(0, "zentoro_cluster_waiting_rooms") == 1; }));

    auto left = Connected(At(1));
    auto right = Connected(At(2));
    left->Client.JoinRandomRoom(GAME, 2);
    right->Client.JoinRandomRoom(GAME, 2);
    auto answered = [](NetTest::TestClient& client) {
      return client.Client.CurrentRoom() || !client.All(Kind::RandomJoinFailed).empty();
    };
    ASSERT_TRUE(left->WaitUntil([&] {
      right->Client.Service();
      return answered(*left) && answered(*right);
    }));
    int seated = (left->Client.CurrentRoom() ? 1 : 0) + (right->Client.CurrentRoom() ? 1 : 0);
    EXPECT_EQ(seated, 1);
    for (auto* client : {left.get(), right.get()}) {
      if (client->Client.CurrentRoom()) {
        EXPECT_EQ(client->Client.CurrentRoom()->Name, name);
      } else {
        EXPECT_EQ(client->All(Kind::RandomJoinFailed).front().Code, Net::ErrorCode::NoMatchingRoom);
      }
    }
    waiting->WaitFor(Kind::PlayerEntered);
    EXPECT_EQ(waiting->Client.CurrentRoom()->Players.size(), 2u);
  }
}

}  // namespace
}  // namespace NodesTest
