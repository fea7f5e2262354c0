// Connections lost in the middle of a match, between two app processes
// and the real server: a player whose app dies is counted down on the
// other device and loses when the place lapses; a server that dies voids
// the match on both devices and gives both stakes back.
#include <gtest/gtest.h>

#include <string>

#include "app/core/Games.h"
#include "tests/support/MatchProcesses.h"

namespace {

class ConnectionLoss : public GameMatchTest {
 protected:
  ConnectionLoss() : GameMatchTest(Games::TicTacToe, "TicTacToe") {}

  static std::string Text(AppProcess& player, const std::string& object) {
    nlohmann::json found = MatchProcesses::Find(player, object);
    return found.is_object() ? found.value("text", "") : "";
  }
};

TEST_F(ConnectionLoss, APlayerWhoseAppDiesIsCountedDownAndLosesWhenThePlaceLapses) {
  EXPECT_EQ(MatchProcesses::Coins(ann()), 900);
  match.KillSecond();
  ASSERT_TRUE(match.AdvanceUntil(10, [&] { return MatchProcesses::IsActive(ann(), "OpponentAway"); }));
  EXPECT_EQ(Text(ann(), "OpponentAwayText").rfind("Bob lost connection — 0:", 0), 0u) << Text(ann(), "OpponentAwayText");
  match.Advance(20);
  EXPECT_FALSE(MatchProcesses::IsActive(ann(), "GameoverPanel")) << "his place is kept 30 s";
  ASSERT_TRUE(match.AdvanceUntil(15, [&] { return MatchProcesses::IsActive(ann(), "GameoverPanel"); }));
  EXPECT_EQ(Text(ann(), "GameoverReason"), "Opponent lost connection\n+100 coins");
  EXPECT_EQ(MatchProcesses::Coins(ann()), 1000);
}

TEST_F(ConnectionLoss, AServerThatDiesVoidsTheMatchOnBothDevicesAndReturnsTheStakes) {
  EXPECT_EQ(MatchProcesses::Coins(ann()), 900);
  EXPECT_EQ(MatchProcesses::Coins(bob()), 900);
  match.KillServer();
  ASSERT_TRUE(match.AdvanceUntil(5, [&] {
    return MatchProcesses::IsActive(ann(), "ReconnectBanner") && MatchProcesses::IsActive(bob(), "ReconnectBanner");
  }));
  ASSERT_TRUE(match.AdvanceUntil(40, [&] {
    return MatchProcesses::IsActive(ann(), "VoidMatchPanel") && MatchProcesses::IsActive(bob(), "VoidMatchPanel");
  }));
  for (AppProcess* player : {&ann(), &bob()}) {
    EXPECT_EQ(Text(*player, "VoidMatchText"), "Connection to the game server lost — your stake is returned");
    EXPECT_FALSE(MatchProcesses::IsActive(*player, "GameoverPanel"));
    EXPECT_EQ(MatchProcesses::Coins(*player), 1000);
  }
}

}  // namespace
