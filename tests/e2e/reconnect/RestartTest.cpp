// An app that dies in the middle of a match and is opened again within a
// few seconds, on the same profile, between two app processes and the real
// server: it takes its place back, shows the board exactly as it stood,
// and the match is played on to its end with the coins settled.
#include <gtest/gtest.h>

#include <string>

#include "app/core/Games.h"
#include "tests/support/DropFourTaps.h"
#include "tests/support/MatchProcesses.h"

namespace {

using DropFourTaps::PieceAt;
using DropFourTaps::WaitingPieceIs;
using nlohmann::json;

using DropFourTaps::RED;
using DropFourTaps::YELLOW;
constexpr int COLUMNS = 7;
constexpr int ROWS = 6;

class AppRestart : public GameMatchTest {
 protected:
  AppRestart() : GameMatchTest(Games::Drop4, "Drop4") {}

  void Drop(AppProcess& mover, AppProcess& other, int column, int row) {
    DropFourTaps::Drop(match, mover, other, column, row);
  }

  void WaitForTurn(AppProcess& next, AppProcess& waiting, const std::string& sprite) {
    ASSERT_TRUE(match.AdvanceUntil(10, [&] { return WaitingPieceIs(next, sprite) && WaitingPieceIs(waiting, sprite); }));
  }

  // What a cell of the board shows: nothing, or a piece's picture where it
  // rests.
  static std::string CellOf(AppProcess& player, int column, int row) {
    json piece = MatchProcesses::Find(player, PieceAt(column, row));
    if (!piece.is_object() || !piece.value("active", false)) return "empty";
    return piece.value("sprite", "") + " at " + piece["position"].dump();
  }
};

TEST_F(AppRestart, AnAppKilledAndOpenedAgainTakesItsPlaceBackWithTheBoardAsItWasAndFinishesTheMatch) {
  ASSERT_TRUE(match.AdvanceUntil(5, [&] { return WaitingPieceIs(ann(), RED) && WaitingPieceIs(bob(), RED); }));
  // Ann builds a column in 0, Bob answers in 1.
  for (int row = 5; row >= 4; --row) {
    Drop(ann(), bob(), 0, row);
    WaitForTurn(bob(), ann(), YELLOW);
    Drop(bob(), ann(), 1, row);
    WaitForTurn(ann(), bob(), RED);
  }
  Drop(ann(), bob(), 0, 3);
  WaitForTurn(bob(), ann(), YELLOW);
  EXPECT_EQ(MatchProcesses::Coins(bob()), 900);

  match.KillSecond();
  ASSERT_TRUE(match.AdvanceUntil(10, [&] { return MatchProcesses::IsActive(ann(), "OpponentAway"); }));
  match.RestartSecond();
  ASSERT_TRUE(match.AdvanceUntil(20, [&] { return bob().Send("screen").value("screen", "") == "Drop4"; }))
      << "Bob's app opens his match again by itself:\n" << bob().ErrorOutput();
  ASSERT_TRUE(match.AdvanceUntil(10, [&] { return !MatchProcesses::IsActive(ann(), "OpponentAway"); }))
      << "Ann sees him back";

  for (int column = 0; column < COLUMNS; ++column)
    for (int row = 0; row < ROWS; ++row)
      EXPECT_EQ(CellOf(bob(), column, row), CellOf(ann(), column, row)) << PieceAt(column, row);
  EXPECT_EQ(CellOf(bob(), 0, 3), RED + " at [0.0,-3.0,0.0]");
  EXPECT_EQ(CellOf(bob(), 1, 4), YELLOW + " at [1.0,-4.0,0.0]");
  EXPECT_TRUE(match.AdvanceUntil(2, [&] { return WaitingPieceIs(bob(), YELLOW); }))
      << "it is still Bob's turn: " << MatchProcesses::Find(bob(), "gameObjectTurn").dump();
  EXPECT_EQ(MatchProcesses::Coins(bob()), 900) << "the stake is not taken twice";

  // The match goes on: Bob blocks nothing, Ann's fourth piece wins.
  Drop(bob(), ann(), 1, 3);
  WaitForTurn(ann(), bob(), RED);
  Drop(ann(), bob(), 0, 2);
  ASSERT_TRUE(match.AdvanceUntil(10, [&] {
    return MatchProcesses::IsActive(ann(), "GameoverPanel") && MatchProcesses::IsActive(bob(), "GameoverPanel");
  }));
  EXPECT_EQ(MatchProcesses::Coins(ann()), 1000);
  EXPECT_EQ(MatchProcesses::Coins(bob()), 900);
}

}  // namespace
