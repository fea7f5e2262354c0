// A network match while a connection is gone, on the manual clock: the
// opponent who dropped is waited for with a countdown and the turn timer
// paused, and wins nobody anything when they come back; one who never comes
// back loses; a server gone for good voids the match and returns the stake.
#include <gtest/gtest.h>

#include <memory>

#include "app/match/ConnectionWatch.h"
#include "app/match/MultiplayerController.h"
#include "app/network/Network.h"
#include "app/profile/User.h"
#include "tests/integration/match/MatchFixture.h"
#include "tests/integration/net/Relay.h"

namespace {

using NetTest::Kind;

class ConnectionWatchTest : public MatchFixture {
 protected:
  MultiplayerController& Frame() { return *MultiplayerController::Instance; }

  // A tic-tac-toe match in which a player who drops keeps the place 30 s;
  // the app goes through `relay` when one is given.
  void EnterKeptMatch(NetTest::Relay* relay = nullptr) {
    EnterMatch(true, "TicTacToe", relay ? relay->Port() : 0);
    Network::Client().SetRoomPlayerTimeToLive(30000);
    ASSERT_TRUE(Settle([this] {
      const Net::RoomInfo* room = peer->Client.CurrentRoom();
      return room && room->PlayerTimeToLive == 30000;
    }));
  }
};

TEST(ConnectionWatchText, CountsTheKeptTimeDownInMinutesAndSeconds) {
  EXPECT_EQ(ConnectionWatch::AwayText("Bob", 30), "Bob lost connection — 0:30");
  EXPECT_EQ(ConnectionWatch::AwayText("Bob", 5), "Bob lost connection — 0:05");
  EXPECT_EQ(ConnectionWatch::AwayText("Bob", 75), "Bob lost connection — 1:15");
  EXPECT_EQ(ConnectionWatch::AwayText("Bob", -2), "Bob lost connection — 0:00");
}

TEST_F(ConnectionWatchTest, AnOpponentWhoDropsIsWaitedForAndComesBack) {
  EnterKeptMatch();
  std::optional<Net::RejoinInfo> place = peer->Client.Rejoinable();
  ASSERT_TRUE(place);
  // Bob's device goes as a dropped one does: his place is kept.
  peer->Client.LeaveRoom(true);
  ASSERT_TRUE(Settle([this] { return IsActive("OpponentAway"); }));
  EXPECT_EQ(TextOf("OpponentAwayText"), "Bob lost connection — 0:30");
  float before = Frame().RemainingTime();
  Advance(5);
  EXPECT_EQ(TextOf("OpponentAwayText"), "Bob lost connection — 0:25");
  EXPECT_EQ(Frame().RemainingTime(), before) << "the turn timer waits for him";
  EXPECT_FALSE(MultiplayerController::IsGameOver());

  NetTest::TestClient back;
  ASSERT_TRUE(back.Client.Rejoin(NetTest::Settings(server->Port), place->RoomName, place->Token, place->LastSeq));
  back.WaitFor(Kind::RoomRejoined);
  ASSERT_TRUE(Settle([this] { return !IsActive("OpponentAway"); }));
  Advance(2);
  EXPECT_LT(Frame().RemainingTime(), before) << "the timer runs again";
  EXPECT_FALSE(MultiplayerController::IsGameOver());
}

TEST_F(ConnectionWatchTest, AnOpponentWhoNeverComesBackLosesWhenTheCountdownEnds) {
  EnterKeptMatch();
  peer->Client.LeaveRoom(true);
  ASSERT_TRUE(Settle([this] { return IsActive("OpponentAway"); }));
  Advance(29.5);
  EXPECT_FALSE(MultiplayerController::IsGameOver());
  Advance(1);
  ASSERT_TRUE(MultiplayerController::IsGameOver());
  EXPECT_FALSE(IsActive("OpponentAway"));
  EXPECT_EQ(TextOf("GameoverReason"), "Opponent lost connection\n+100 coins");
  EXPECT_EQ(User::Coins(), 1100);
}

TEST_F(ConnectionWatchTest, ABrokenConnectionShowsReconnectingAndComesBackToTheMatch) {
  NetTest::Relay relay(server->Port);
  EnterKeptMatch(&relay);
  relay.Refuse(true);
  relay.Cut();
  ASSERT_TRUE(Settle([this] { return IsActive("ReconnectBanner"); }));
  EXPECT_EQ(TextOf("ReconnectBanner/ReconnectText"), "Reconnecting…");
  Advance(3);
  EXPECT_TRUE(IsActive("ReconnectBanner"));
  relay.Refuse(false);
  // The next attempt falls due within the schedule's longest wait, and gets in.
  Advance(4.5);
  ASSERT_TRUE(Settle([this] { return !IsActive("ReconnectBanner"); }));
  EXPECT_FALSE(MultiplayerController::IsGameOver());
  EXPECT_FALSE(IsActive("VoidMatchPanel"));
}

TEST_F(ConnectionWatchTest, TheOpponentsCountdownWaitsWhileThisDeviceIsAwayToo) {
  NetTest::Relay relay(server->Port);
  EnterKeptMatch(&relay);
  peer->Client.LeaveRoom(true);
  ASSERT_TRUE(Settle([this] { return IsActive("OpponentAway"); }));
  Advance(10);
  EXPECT_EQ(TextOf("OpponentAwayText"), "Bob lost connection — 0:20");
  relay.Refuse(true);
  relay.Cut();
  ASSERT_TRUE(Settle([this] { return IsActive("ReconnectBanner"); }));
  EXPECT_FALSE(IsActive("OpponentAway"));
  Advance(3);
  relay.Refuse(false);
  Advance(4.5);
  ASSERT_TRUE(Settle([this] { return !IsActive("ReconnectBanner"); }));
  // Back, and Bob is still away: his countdown goes on from where it stopped.
  EXPECT_TRUE(IsActive("OpponentAway"));
  EXPECT_FALSE(MultiplayerController::IsGameOver());
  Advance(25);
  EXPECT_TRUE(MultiplayerController::IsGameOver());
  EXPECT_EQ(TextOf("GameoverReason"), "Opponent lost connection\n+100 coins");
}

TEST_F(ConnectionWatchTest, AServerNotReachedAgainVoidsTheMatchAndReturnsTheStake) {
  NetTest::Relay relay(server->Port);
  EnterKeptMatch(&relay);
  User::AddCoins(-MultiplayerController::STAKE_COINS);  // the stake the countdown took
  relay.Refuse(true);
  relay.Cut();
  ASSERT_TRUE(Settle([this] { return IsActive("ReconnectBanner"); }));
  // The client tries for as long as its place would be kept, then gives up;
  // each second of the clock gives the attempt due a moment to be refused.
  for (int i = 0; i < 35 && !IsActive("VoidMatchPanel"); ++i) {
    Advance(1);
    Drain();
  }
  ASSERT_TRUE(Settle([this] { return IsActive("VoidMatchPanel"); }));
  EXPECT_EQ(TextOf("VoidMatchText"), "Connection to the game server lost — your stake is returned");
  EXPECT_FALSE(IsActive("ReconnectBanner"));
  EXPECT_FALSE(IsActive("GameoverPanel")) << "a void match has no winner";
  EXPECT_TRUE(MultiplayerController::IsGameOver());
  EXPECT_EQ(User::Coins(), 1000) << "no one loses coins because a server died";
}

TEST_F(ConnectionWatchTest, AServerThatStopsVoidsTheMatchAtOnce) {
  EnterKeptMatch();
  User::AddCoins(-MultiplayerController::STAKE_COINS);
  server.reset();
  ASSERT_TRUE(Settle([this] { return IsActive("VoidMatchPanel"); }));
  EXPECT_EQ(User::Coins(), 1000);
}

}  // namespace
