// A whole dice race between two app processes through the real server: each
// player taps the die on its turn until the token reaches a goal and both
// devices show the game-over panel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/core/Games.h"
#include "tests/support/MatchProcesses.h"

namespace {

using nlohmann::json;

bool CanRoll(AppProcess& player) { return MatchProcesses::Find(player, "DiceButton").value("interactable", false); }

bool Over(AppProcess& player) { return MatchProcesses::IsActive(player, "GameoverPanel"); }

// The token's height: this player's goal is at -11, the opponent's at +11.
double Token(AppProcess& player) { return MatchProcesses::Find(player, "Token")["position"][1].get<double>(); }

class DiceRaceMatch : public GameMatchTest {
 protected:
  DiceRaceMatch() : GameMatchTest(Games::Dice, "Dice") {}
};

TEST_F(DiceRaceMatch, PlayersRollInTurnUntilTheTokenReachesAGoalAndTheCoinsSettle) {
  EXPECT_EQ(MatchProcesses::Coins(ann()), 900);
  EXPECT_EQ(MatchProcesses::Coins(bob()), 900);
  // Ann created the room: she is red and rolls first.
  EXPECT_TRUE(CanRoll(ann()));
  EXPECT_FALSE(CanRoll(bob()));
  EXPECT_EQ(MatchProcesses::Find(ann(), "MyEndPoint")["color"], json::array({1, 0, 0, 1}));
  EXPECT_EQ(MatchProcesses::Find(bob(), "OpponentEndPoint")["color"], json::array({1, 0, 0, 1}));

  AppProcess* roller = &ann();
  AppProcess* waiting = &bob();
  int turns = 0;
  for (; turns < 400 && !Over(ann()); ++turns) {
    double before = Token(*roller);
    json tap = roller->Send("click DiceButton");
    ASSERT_EQ(tap["hit"], "DiceButton") << "turn " << turns;
    ASSERT_TRUE(match.AdvanceUntil(10, [&] { return CanRoll(*waiting) || (Over(ann()) && Over(bob())); }))
        << "turn " << turns;
    // The step onto a goal ends the match as it starts; the token glides on.
    if (Over(ann())) match.Advance(0.5);
    // Each device shows the token the same distance from the middle, on the
    // side of the roller's goal as each sees it.
    EXPECT_EQ(Token(ann()), -Token(bob())) << "turn " << turns;
    double moved = before - Token(*roller);
    EXPECT_TRUE(moved >= 1 && moved <= 6 && moved == std::floor(moved)) << "turn " << turns << " moved " << moved;
    if (HasFailure()) return;
    std::swap(roller, waiting);
  }
  ASSERT_TRUE(Over(ann()) && Over(bob())) << "no winner after " << turns << " rolls";
  // The last roller pushed the token onto its own goal and won.
  AppProcess& winner = *waiting;
  AppProcess& loser = *roller;
  EXPECT_EQ(Token(winner), -11);
  EXPECT_EQ(Token(loser), 11);
  EXPECT_EQ(MatchProcesses::Find(winner, "GameoverTitle")["sprite"], "trophy");
  EXPECT_EQ(MatchProcesses::Find(loser, "GameoverTitle")["sprite"], "sad_face");
  std::string name = &winner == &ann() ? "Ann" : "Bob";
  EXPECT_EQ(MatchProcesses::Find(ann(), "WinnerName")["text"], name);
  EXPECT_EQ(MatchProcesses::Find(bob(), "WinnerName")["text"], name);
  EXPECT_EQ(MatchProcesses::Coins(winner), 1000);
  EXPECT_EQ(MatchProcesses::Coins(loser), 900);
}

}  // namespace
