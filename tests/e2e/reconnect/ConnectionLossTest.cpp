// Connections lost in the middle of a match, between two app processes
// and the real server: a player frozen for a few seconds catches up; a
// player whose app dies is counted down on the other device and loses when
// the place lapses; a server that dies voids the match on both devices and
// gives both stakes back.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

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

TEST_F(ConnectionLoss, APlayerFrozenForFiveSecondsCatchesUpWithTheMoveMadeMeanwhile) {
  // Ann moves first; Bob's app stops dead (as a phone whose network is
  // gone for a moment) while she does.
  ASSERT_FALSE(MatchProcesses::IsActive(ann(), "HideUI"));
  bob().Signal(SIGSTOP);
  nlohmann::json rect = MatchProcesses::Find(ann(), "Center/Cell[5]")["screenRect"];
  ASSERT_TRUE(rect.is_array());
  int x = static_cast<int>(rect[0].get<double>() + rect[2].get<double>() / 2);
  int y = static_cast<int>(rect[1].get<double>() + rect[3].get<double>() / 2);
  EXPECT_EQ(ann().Send("tap " + std::to_string(x) + " " + std::to_string(y))["hit"], "Cell[5]");
  // Five seconds of real time, however busy the machine: the server's
  // keep-alive (10 s) measures real time too.
  auto thaw = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < thaw) {
    ann().Send("advance 0.05");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Five seconds of silence are no drop as a rule, but the server takes a
  // peer for gone 10 s after it last heard it, and an idle peer is heard
  // every 5 s: a freeze that begins just before it would have answered is
  // dropped, and the player then catches up by taking its place back.
  bob().Signal(SIGCONT);
  auto caughtUp = [&] {
    nlohmann::json cell = MatchProcesses::Find(bob(), "Center/Cell[5]/IconImage");
    return cell.is_object() && cell.value("active", false) && MatchProcesses::Find(bob(), "HideUI").is_object() &&
           !MatchProcesses::IsActive(bob(), "HideUI");
  };
  ASSERT_TRUE(match.AdvanceUntil(15, caughtUp))
      << "Ann's mark is on Bob's board and it is his turn; Bob is on " << bob().Send("screen").dump()
      << ", reconnecting: " << MatchProcesses::IsActive(bob(), "ReconnectBanner")
      << ", void: " << MatchProcesses::IsActive(bob(), "VoidMatchPanel");
  EXPECT_FALSE(MatchProcesses::IsActive(bob(), "GameoverPanel"));
  EXPECT_FALSE(MatchProcesses::IsActive(ann(), "GameoverPanel"));
}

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
