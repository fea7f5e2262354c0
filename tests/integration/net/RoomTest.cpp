/*
 * Checks what the members of a room see when others leave, drop off, return to a full room or
 * change its state. Each test starts its own server and drives several real clients against it,
 * acting through one and waiting for the report or state to arrive at another. The waits set the
 * order: an action that depends on the server having handled an earlier one comes after a wait
 * that proves it.
 */
#include <gtest/gtest.h>

#include "NetTest.h"

namespace NetTest {
namespace {

using Net::ErrorCode;
using Net::RoomOptions;

RoomOptions Room(int maxPlayers, int playerTtl) {
  RoomOptions options;
  options.MaxPlayers = maxPlayers;
  options.PlayerTimeToLive = playerTtl;
  return options;
}

TEST(RoomTest, LeaverStaysInactiveOnlyWithATimeToLive) {
  enum class Exit { Leave, LeaveInactive, DropOff };
  struct Case {
    const char* Name;
    int PlayerTimeToLive;
    Exit How;
    bool StaysInactive;
  };
  // A time-to-live of 60000 is long enough not to run out during a case, so a player counted as
  // gone was removed by the way it left.
  const Case cases[] = {
      {"leave, time-to-live", 60000, Exit::Leave, false},
      {"leave as inactive, time-to-live", 60000, Exit::LeaveInactive, true},
      {"leave as inactive, no time-to-live", 0, Exit::LeaveInactive, false},
      {"drop off, time-to-live", 60000, Exit::DropOff, true},
      {"drop off, no time-to-live", 0, Exit::DropOff, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh server per case leaves the name "room" free and makes the leaver player 2 again.
    TestServer server;
    auto stayer = Connected(Settings(server.Port));
    Create(*stayer, "room", Room(2, c.PlayerTimeToLive));
    auto leaver = Connected(Settings(server.Port), "Leaver");
    Join(*leaver, "room");
    if (c.How == Exit::DropOff) {
      // Destroys the client without a LeaveRoom, so the server learns of it only from the
      // connection's end.
      leaver.reset();
    } else {
      leaver->Client.LeaveRoom(c.How == Exit::LeaveInactive);
      leaver->WaitFor(Kind::RoomLeft);
      EXPECT_EQ(leaver->Client.CurrentRoom(), nullptr);
    }
    Report left = stayer->WaitFor(Kind::PlayerLeft);
    EXPECT_EQ(left.Player.Number, 2);
    EXPECT_EQ(left.Player.Nickname, "Leaver");
    EXPECT_EQ(left.Player.IsInactive, c.StaysInactive);
    // An inactive player still counts: 2 with it, 1 once it is really gone.
    EXPECT_EQ(stayer->Client.CurrentRoom()->PlayerCount(), c.StaysInactive ? 2 : 1);
  }
}

TEST(RoomTest, InactivePlayerHoldsItsPlaceUntilTheTimeToLiveEnds) {
  TestServer server;
  auto master = Connected(Settings(server.Port));
  Create(*master, "room", Room(2, 200));
  auto dropper = Connected(Settings(server.Port));
  Join(*dropper, "room");
  dropper.reset();
  // Waiting here makes sure the server already holds the place as inactive before the late client
  // tries to join.
  EXPECT_TRUE(master->WaitFor(Kind::PlayerLeft).Player.IsInactive);

  auto late = Connected(Settings(server.Port));
  late->Client.JoinRoom("room");
  EXPECT_EQ(late->WaitFor(Kind::RoomJoinFailed).Code, ErrorCode::RoomFull);

  // The full room has 2 of 2 places taken until the dropper's 200 run out; the count falling to 1
  // shows the place is free.
  master->WaitUntil([&] { return master->Client.CurrentRoom()->PlayerCount() == 1; });
  Join(*late, "room");
  // The master was 1 and the dropper 2. Numbers are not given again, and the failed join used none
  // up, so the late client is 3.
  EXPECT_EQ(late->Client.OwnPlayer()->Number, 3);
}

TEST(RoomTest, RoomGoesOnlyWhenNoActiveOrInactivePlayerIsLeft) {
  TestServer server;
  auto first = Connected(Settings(server.Port));
  Create(*first, "kept", Room(0, 200));
  first->Client.LeaveRoom(true);
  first->WaitFor(Kind::RoomLeft);

  // The inactive first player keeps the room; whoever enters becomes master.
  auto second = Connected(Settings(server.Port));
  Join(*second, "kept");
  ASSERT_EQ(second->Client.CurrentRoom()->PlayerCount(), 2);
  EXPECT_TRUE(second->Client.CurrentRoom()->FindPlayer(1)->IsInactive);
  EXPECT_TRUE(second->Client.IsMaster());

  // Until the first player expires, the room would outlive the second's leaving, and the failed
  // join below would prove nothing.
  second->WaitUntil([&] { return second->Client.CurrentRoom()->FindPlayer(1) == nullptr; });
  // Leaving for good matters here: as an inactive player the second would itself keep the room for
  // a while.
  second->Client.LeaveRoom(false);
  second->WaitFor(Kind::RoomLeft);
  second->Client.JoinRoom("kept");
  EXPECT_EQ(second->WaitFor(Kind::RoomJoinFailed).Code, ErrorCode::RoomNotFound);
  second->Client.CreateRoom("kept", Room(0, 0));
  second->WaitFor(Kind::RoomCreated);
}

TEST(RoomTest, ChangesReachEveryMember) {
  TestServer server;
  auto master = Connected(Settings(server.Port), "Master");
  Create(*master, "room", Room(2, 0));
  auto guest = Connected(Settings(server.Port), "Guest");
  Join(*guest, "room");

  // Sent by the guest, so this also shows that a member other than the master can set room
  // properties and gets its own change reported.
  guest->Client.SetRoomProperties({{"Round", 2}});
  for (TestClient* member : {master.get(), guest.get()}) {
    EXPECT_EQ(member->WaitFor(Kind::RoomPropertiesChanged).Changed, (Net::PropertyMap{{"Round", 2}}));
    EXPECT_EQ(member->Client.CurrentRoom()->Properties.at("Round"), Net::Value{2});
  }

  master->Client.SetRoomOpen(false);
  master->Client.SetRoomVisible(false);
  master->Client.SetRoomPlayerTimeToLive(60000);
  // Waits for the last of the three changes; the two sent before it must have arrived by then.
  guest->WaitUntil([&] { return guest->Client.CurrentRoom()->PlayerTimeToLive == 60000; });
  EXPECT_FALSE(guest->Client.CurrentRoom()->IsOpen);
  EXPECT_FALSE(guest->Client.CurrentRoom()->IsVisible);

  guest->Client.SetNickname("Renamed");
  guest->Client.SetPlayerProperties({{"avatar", 7}});
  master->WaitUntil([&] {
    // The same ordering covers the nickname, which was sent before the avatar.
    const Net::PlayerInfo* guestSeen = master->Client.CurrentRoom()->FindPlayer(2);
    return guestSeen && guestSeen->Properties.contains("avatar");
  });
  const Net::PlayerInfo& seen = *master->Client.CurrentRoom()->FindPlayer(2);
  EXPECT_EQ(seen.Nickname, "Renamed");
  EXPECT_EQ(seen.Properties.at("avatar"), Net::Value{7});
  Report changed = guest->WaitFor(Kind::PlayerPropertiesChanged);
  EXPECT_EQ(changed.Player.Number, 2);
}

}  // namespace
}  // namespace NetTest
