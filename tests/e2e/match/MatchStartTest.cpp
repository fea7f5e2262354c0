// Two players meet through the real server and the menu, land on the same
// game, and one of them quits.
#include <gtest/gtest.h>

#include "app/core/Games.h"
#include "tests/support/MatchProcesses.h"

namespace {

TEST(MatchStart, TwoPlayersMeetOnTheirGameAndTheQuitterLosesTheStake) {
  MatchProcesses match(Games::Bingo);
  ASSERT_TRUE(match.Ready()) << match.Problem();
  AppProcess& ann = match.First();
  AppProcess& bob = match.Second();
  EXPECT_EQ(ann.Send("screen")["screen"], "Bingo");
  EXPECT_EQ(bob.Send("screen")["screen"], "Bingo");
  // The stake is paid by both; the room's creator moves first as red.
  EXPECT_EQ(MatchProcesses::Coins(ann), 900);
  EXPECT_EQ(MatchProcesses::Coins(bob), 900);
  EXPECT_EQ(MatchProcesses::Find(ann, "MyAvatarBG")["color"], nlohmann::json::array({1.0, 0.0, 0.0, 1.0}));
  EXPECT_EQ(MatchProcesses::Find(bob, "OpponentAvatarBG")["color"], nlohmann::json::array({1.0, 0.0, 0.0, 1.0}));
  EXPECT_EQ(MatchProcesses::Find(ann, "OpponentPlayerName")["text"], "Bob");
  EXPECT_EQ(MatchProcesses::Find(bob, "OpponentPlayerName")["text"], "Ann");

  EXPECT_EQ(ann.Send("click QuitButton")["hit"], "QuitButton");
  EXPECT_EQ(ann.Send("click QuitMatchButton")["hit"], "QuitMatchButton");
  ASSERT_TRUE(match.AdvanceUntil(10, [&] { return MatchProcesses::IsActive(bob, "GameoverPanel"); }));
  EXPECT_EQ(ann.Send("screen")["screen"], "Menu");
  EXPECT_EQ(MatchProcesses::Find(bob, "WinnerName")["text"], "Bob");
  EXPECT_EQ(MatchProcesses::Find(bob, "LoserName")["text"], "Ann");
  EXPECT_EQ(MatchProcesses::Coins(ann), 900);
  EXPECT_EQ(MatchProcesses::Coins(bob), 1000);
  EXPECT_EQ(bob.Send("click HomeButton")["hit"], "HomeButton");
  bob.Send("frames 2");
  EXPECT_EQ(bob.Send("screen")["screen"], "Menu");
  EXPECT_EQ(MatchProcesses::Find(bob, "Coins")["text"], "1000");
}

}  // namespace
