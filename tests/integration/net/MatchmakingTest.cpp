/*
 * Checks how clients get into rooms and who is master there: random joins by listed properties,
 * entering by name, refusals with their error codes, and the hand-over when players leave. The
 * tests let one client set up a room and others ask for it, then compare the recorded reports and
 * the client's own copy of the room. Where one client's change affects another's request, the test
 * first waits until the change has been reported, since requests over different connections have
 * no fixed order.
 */
#include <gtest/gtest.h>

#include "NetTest.h"

namespace NetTest {
namespace {

using Net::ErrorCode;
using Net::PropertyMap;
using Net::RoomOptions;

// "Secret" is set on the room but left out of LobbyProperties, so a random join that asks for it
// finds no match even with the right value. A maximum of 0 stands for no limit.
RoomOptions GameRoom(const std::string& gameType, int maxPlayers = 2) {
  RoomOptions options;
  options.MaxPlayers = maxPlayers;
  options.Properties = {{"Gametype", gameType}, {"Level", 3}, {"Secret", std::string("x")}};
  options.LobbyProperties = {"Gametype", "Level"};
  return options;
}

TEST(MatchmakingTest, RandomJoinMatchesListedPropertiesByTypeAndValue) {
  struct Case {
    const char* Name;
    PropertyMap Expected;
    int MaxPlayers;
    bool Joins;
  };
  // The room holds Level as the int 3, so 3.0f and "3" do not match: type and value both count. A
  // maximum of 2 must equal the room's own 2, so 3 fails, while 0 accepts any size.
  const Case cases[] = {
      {"same game type", {{"Gametype", "TicTacToe"}}, 2, true},
      {"game type and level", {{"Gametype", "TicTacToe"}, {"Level", 3}}, 2, true},
      {"no expectations, any size", {}, 0, true},
      {"another game type", {{"Gametype", "Bingo"}}, 2, false},
      {"level as a float", {{"Level", 3.0f}}, 2, false},
      {"level as a text", {{"Level", std::string("3")}}, 2, false},
      {"a property not listed in the lobby", {{"Secret", std::string("x")}}, 2, false},
      {"another maximum of players", {{"Gametype", "TicTacToe"}}, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new server for each case leaves exactly one room that could match.
    TestServer server;
    auto creator = Connected(Settings(server.Port));
    Create(*creator, c.Name, GameRoom("TicTacToe"));
    auto joiner = Connected(Settings(server.Port));
    ASSERT_TRUE(joiner->Client.JoinRandomRoom(c.Expected, c.MaxPlayers));
    if (c.Joins) {
      joiner->WaitFor(Kind::RoomJoined);
      EXPECT_EQ(joiner->Client.CurrentRoom()->Name, c.Name);
    } else {
      EXPECT_EQ(joiner->WaitFor(Kind::RandomJoinFailed).Code, ErrorCode::NoMatchingRoom);
      EXPECT_EQ(joiner->Client.CurrentRoom(), nullptr);
    }
  }
}

TEST(MatchmakingTest, RandomJoinTakesTheOldestOpenVisibleRoomWithSpace) {
  TestServer server;
  std::vector<std::unique_ptr<TestClient>> creators;
  auto open = [](bool isOpen, bool isVisible, int maxPlayers) {
    RoomOptions options = GameRoom("Dice", maxPlayers);
    options.IsOpen = isOpen;
    options.IsVisible = isVisible;
    return options;
  };
  // The order of creation sets the age. The first three rooms are older than "older" but must be
  // passed over; "full" has one place, which its creator takes.
  for (auto [name, options] : {std::pair{"closed", open(false, true, 0)}, std::pair{"hidden", open(true, false, 0)},
                               std::pair{"full", open(true, true, 1)}, std::pair{"older", open(true, true, 0)},
                               std::pair{"newer", open(true, true, 0)}}) {
    // The creators are kept in the vector so that they stay connected, and their rooms alive,
    // until the test ends.
    creators.push_back(Connected(Settings(server.Port)));
    Create(*creators.back(), name, options);
  }
  TestClient& olderMaster = *creators[3];

  auto first = Connected(Settings(server.Port));
  first->Client.JoinRandomRoom({{"Gametype", "Dice"}});
  first->WaitFor(Kind::RoomJoined);
  EXPECT_EQ(first->Client.CurrentRoom()->Name, "older");

  // Closing a room takes it out of random joins, as a match about to start does.
  olderMaster.Client.SetRoomOpen(false);
  // The closing must have taken effect before the second client asks, or it could still be sent to
  // "older".
  olderMaster.WaitFor(Kind::RoomPropertiesChanged);
  auto second = Connected(Settings(server.Port));
  second->Client.JoinRandomRoom({{"Gametype", "Dice"}});
  second->WaitFor(Kind::RoomJoined);
  EXPECT_EQ(second->Client.CurrentRoom()->Name, "newer");
}

TEST(MatchmakingTest, EnterRoomCreatesOnceThenJoinsUntilFull) {
  TestServer server;
  auto ann = Connected(Settings(server.Port), "Ann123");
  ann->Client.SetPlayerProperties({{"avatar", 4}});
  ASSERT_TRUE(ann->Client.EnterRoom("Zentoro500", GameRoom("Bingo")));
  // WaitFor only moves forward through the log, so these two lines also require RoomCreated to
  // come before RoomJoined.
  ann->WaitFor(Kind::RoomCreated);
  ann->WaitFor(Kind::RoomJoined);
  EXPECT_TRUE(ann->Client.IsMaster());
  EXPECT_EQ(ann->Client.CurrentRoom()->PlayerCount(), 1);

  auto bob = Connected(Settings(server.Port), "Bob456");
  // Set before entering, so the properties must travel with the player: Ann finds them in the
  // report of Bob's entry below.
  bob->Client.SetPlayerProperties({{"avatar", 2}});
  ASSERT_TRUE(bob->Client.EnterRoom("Zentoro500", GameRoom("Bingo")));
  bob->WaitFor(Kind::RoomJoined);
  EXPECT_TRUE(bob->All(Kind::RoomCreated).empty());
  EXPECT_FALSE(bob->Client.IsMaster());
  const Net::RoomInfo& room = *bob->Client.CurrentRoom();
  ASSERT_EQ(room.PlayerCount(), 2);
  EXPECT_EQ(room.MasterNumber, 1);
  EXPECT_EQ(room.Players[0].Nickname, "Ann123");
  EXPECT_EQ(room.Players[0].Properties.at("avatar"), Net::Value{4});
  EXPECT_EQ(bob->Client.OwnPlayer()->Number, 2);

  Report entered = ann->WaitFor(Kind::PlayerEntered);
  EXPECT_EQ(entered.Player.Number, 2);
  EXPECT_EQ(entered.Player.Nickname, "Bob456");
  EXPECT_EQ(entered.Player.Properties.at("avatar"), Net::Value{2});

  auto cid = Connected(Settings(server.Port));
  // GameRoom allows two players by default, and Ann and Bob fill the room.
  ASSERT_TRUE(cid->Client.EnterRoom("Zentoro500", GameRoom("Bingo")));
  EXPECT_EQ(cid->WaitFor(Kind::RoomJoinFailed).Code, ErrorCode::RoomFull);
}

TEST(MatchmakingTest, RoomRequestsRefusedWithTheReason) {
  TestServer server;
  auto master = Connected(Settings(server.Port));
  // No limit on players, so the refusals below can come only from the room being closed, not from
  // it being full.
  Create(*master, "taken", GameRoom("Drop4", 0));
  master->Client.SetRoomOpen(false);
  master->WaitFor(Kind::RoomPropertiesChanged);

  auto other = Connected(Settings(server.Port));
  other->Client.CreateRoom("taken", GameRoom("Drop4"));
  EXPECT_EQ(other->WaitFor(Kind::RoomCreateFailed).Code, ErrorCode::RoomExists);
  other->Client.JoinRoom("taken");
  EXPECT_EQ(other->WaitFor(Kind::RoomJoinFailed).Code, ErrorCode::RoomClosed);
  // Entering does not fall back to creating when the room exists but is closed.
  other->Client.EnterRoom("taken", GameRoom("Drop4"));
  EXPECT_EQ(other->WaitFor(Kind::RoomJoinFailed).Code, ErrorCode::RoomClosed);
  other->Client.JoinRoom("missing");
  EXPECT_EQ(other->WaitFor(Kind::RoomJoinFailed).Code, ErrorCode::RoomNotFound);
  other->Client.CreateRoom("", GameRoom("Drop4"));
  EXPECT_EQ(other->WaitFor(Kind::RoomCreateFailed).Code, ErrorCode::InvalidRequest);

  // The refusals left this client outside any room, so it can still create one. Being in it is
  // then the reason for the next refusal, which must not take it out.
  Create(*other, "second", GameRoom("Drop4"));
  other->Client.JoinRandomRoom({});
  EXPECT_EQ(other->WaitFor(Kind::RandomJoinFailed).Code, ErrorCode::AlreadyInRoom);
  EXPECT_EQ(other->Client.CurrentRoom()->Name, "second");
}

TEST(MatchmakingTest, MasterPassesToTheLowestNumberedActivePlayer) {
  TestServer server;
  RoomOptions options = GameRoom("Snakes", 0);
  // Needed for a player to leave as inactive and keep its place; without a time-to-live it would
  // be removed at once.
  options.PlayerTimeToLive = 60000;
  auto p1 = Connected(Settings(server.Port));
  Create(*p1, "room", options);
  auto p2 = Connected(Settings(server.Port));
  Join(*p2, "room");
  auto p3 = Connected(Settings(server.Port));
  Join(*p3, "room");

  p2->Client.LeaveRoom(true);
  p1->WaitUntil([&] {
    // The player must still be in the list but marked inactive; one that is missing altogether
    // keeps the wait going until it fails.
    const Net::PlayerInfo* left = p1->Client.CurrentRoom()->FindPlayer(2);
    return left && left->IsInactive;
  });
  // The server reports in order, so the event comes after any hand-over.
  p1->Client.SendEvent(0, true, Net::Receivers::All);
  p3->WaitFor(Kind::Event);
  EXPECT_TRUE(p1->Client.IsMaster());
  EXPECT_TRUE(p3->All(Kind::MasterSwitched).empty());

  // Player 1 leaves for good. Player 2 now has the lowest number but is inactive, so the role goes
  // to 3.
  p1->Client.LeaveRoom(false);
  Report switched = p3->WaitFor(Kind::MasterSwitched);
  EXPECT_EQ(switched.Player.Number, 3);
  EXPECT_TRUE(p3->Client.IsMaster());
  EXPECT_EQ(p3->Client.CurrentRoom()->MasterNumber, 3);

  // Numbers are never handed out twice in a room.
  auto p4 = Connected(Settings(server.Port));
  Join(*p4, "room");
  // Number 1 is free again, yet the newcomer gets 4.
  EXPECT_EQ(p4->Client.OwnPlayer()->Number, 4);
  EXPECT_FALSE(p4->Client.IsMaster());
}

}  // namespace
}  // namespace NetTest
