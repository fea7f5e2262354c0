// A whole match of snakes and ladders between two app processes through the
// real server: each player taps the die on its turn until a pawn reaches
// square 100 and both devices show the game-over panel.
#include <gtest/gtest.h>

#include <string>

#include "app/core/Games.h"
#include "tests/support/MatchProcesses.h"

namespace {

using nlohmann::json;

bool CanRoll(AppProcess& player) {
  return MatchProcesses::Find(player, "MyPlayer/DiceButton").value("interactable", false);
}

bool Over(AppProcess& player) { return MatchProcesses::IsActive(player, "GameoverPanel"); }

class SnakesMatch : public GameMatchTest {
 protected:
  SnakesMatch() : GameMatchTest(Games::SnakesAndLadders, "Snakes") {}

  // The square a pawn stands on as the player sees it; 0 off the board.
  static int SquareOf(AppProcess& player, const std::string& pawn) {
    json at = MatchProcesses::Find(player, pawn + "/Pawn")["position"];
    json board = MatchProcesses::Find(player, "BoardManager");
    for (const json& square : board["children"])
      if (square["position"] == at) return std::stoi(square["name"].get<std::string>().substr(7));
    return 0;
  }

  // Both devices walk every roll, so each shows the other's pawn on the
  // square where the other shows its own.
  void ExpectSameBoard() {
    EXPECT_EQ(SquareOf(ann(), "MyPlayer"), SquareOf(bob(), "OpponentPlayer"));
    EXPECT_EQ(SquareOf(ann(), "OpponentPlayer"), SquareOf(bob(), "MyPlayer"));
  }
};

TEST_F(SnakesMatch, PlayersRollInTurnUntilAPawnReachesHundredAndTheCoinsSettle) {
  EXPECT_EQ(MatchProcesses::Coins(ann()), 900);
  EXPECT_EQ(MatchProcesses::Coins(bob()), 900);
  // Ann created the room: she is red and rolls first.
  EXPECT_TRUE(CanRoll(ann()));
  EXPECT_FALSE(CanRoll(bob()));
  EXPECT_EQ(MatchProcesses::Find(ann(), "MyPlayer/Pawn/PawnImage")["sprite"], "pawn_red");
  EXPECT_EQ(MatchProcesses::Find(bob(), "OpponentPlayer/Pawn/PawnImage")["sprite"], "pawn_red");

  AppProcess* roller = &ann();
  AppProcess* waiting = &bob();
  int turns = 0;
  for (; turns < 600 && !Over(ann()); ++turns) {
    json tap = roller->Send("click MyPlayer/DiceButton");
    ASSERT_EQ(tap["hit"], "DiceButton") << "turn " << turns;
    EXPECT_FALSE(CanRoll(*roller));
    ASSERT_TRUE(match.AdvanceUntil(15, [&] { return CanRoll(*waiting) || (Over(ann()) && Over(bob())); }))
        << "turn " << turns;
    ExpectSameBoard();
    if (HasFailure()) return;
    std::swap(roller, waiting);
  }
  ASSERT_TRUE(Over(ann()) && Over(bob())) << "no winner after " << turns << " rolls";
  AppProcess& winner = MatchProcesses::Find(ann(), "GameoverTitle")["sprite"] == "trophy" ? ann() : bob();
  AppProcess& loser = &winner == &ann() ? bob() : ann();
  EXPECT_EQ(MatchProcesses::Find(winner, "GameoverTitle")["sprite"], "trophy");
  EXPECT_EQ(MatchProcesses::Find(loser, "GameoverTitle")["sprite"], "sad_face");
  std::string name = &winner == &ann() ? "Ann" : "Bob";
  EXPECT_EQ(MatchProcesses::Find(ann(), "WinnerName")["text"], name);
  EXPECT_EQ(MatchProcesses::Find(bob(), "WinnerName")["text"], name);
  // The winner made the last roll, and its pawn stands on square 100.
  EXPECT_EQ(&winner, waiting);
  EXPECT_EQ(SquareOf(winner, "MyPlayer"), 100);
  ExpectSameBoard();
  EXPECT_EQ(MatchProcesses::Coins(winner), 1000);
  EXPECT_EQ(MatchProcesses::Coins(loser), 900);
}

}  // namespace
