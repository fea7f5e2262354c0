// A whole match of the drop game between two app processes through the real
// server: each player aims the waiting piece with the pointer and drops it
// with a tap, until a line ends the match on both devices.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/core/Games.h"
#include "tests/support/DropFourTaps.h"
#include "tests/support/MatchProcesses.h"

namespace {

using DropFourTaps::OverColumn;
using DropFourTaps::RED;
using DropFourTaps::YELLOW;
using DropFourTaps::WaitingPieceIs;
using nlohmann::json;

std::string PieceName(int column, int row) {
  return "Piece[" + std::to_string(column) + "," + std::to_string(row) + "]";
}

class Drop4Match : public GameMatchTest {
 protected:
  Drop4Match() : GameMatchTest(Games::Drop4, "Drop4") {}

  // The mover aims at the column, sees the waiting piece follow, and taps;
  // the piece lands in `row` on both devices.
  void Drop(AppProcess& mover, AppProcess& other, int column, int row) {
    std::string at = OverColumn(mover, column);
    EXPECT_TRUE(mover.Send("pointer " + at).value("ok", false));
    json aimed = MatchProcesses::Find(mover, "gameObjectTurn")["position"];
    ASSERT_TRUE(aimed.is_array());
    EXPECT_EQ(aimed[0].get<double>(), column);
    EXPECT_EQ(aimed[1].get<double>(), 1.5);
    EXPECT_TRUE(mover.Send("tap " + at)["hit"].is_null()) << "nothing of the interface lies over the board";
    std::string landed = "Field/" + PieceName(column, row);
    ASSERT_TRUE(match.AdvanceUntil(10, [&] {
      return MatchProcesses::IsActive(mover, landed) && MatchProcesses::IsActive(other, landed);
    })) << landed;
    for (AppProcess* player : {&mover, &other})
      EXPECT_EQ(MatchProcesses::Find(*player, landed)["position"], json::array({column, -row, 0})) << landed;
  }

  // The next mover's piece waits above the board on both devices.
  void WaitForTurn(AppProcess& next, AppProcess& waiting, const std::string& sprite) {
    ASSERT_TRUE(match.AdvanceUntil(10, [&] { return WaitingPieceIs(next, sprite) && WaitingPieceIs(waiting, sprite); }));
  }
};

TEST_F(Drop4Match, TheFirstPlayersColumnOfFourWinsAndTheCoinsSettle) {
  // Ann created the room: she drops first, in red on both screens.
  ASSERT_TRUE(match.AdvanceUntil(5, [&] { return WaitingPieceIs(ann(), RED) && WaitingPieceIs(bob(), RED); }));
  EXPECT_EQ(MatchProcesses::Coins(ann()), 900);
  EXPECT_EQ(MatchProcesses::Coins(bob()), 900);

  // The screen's board has six rows: the columns fill from row 5 up.
  for (int row = 5; row >= 3; --row) {
    Drop(ann(), bob(), 0, row);
    if (HasFatalFailure()) return;
    WaitForTurn(bob(), ann(), YELLOW);
    if (HasFatalFailure()) return;
    Drop(bob(), ann(), 1, row);
    if (HasFatalFailure()) return;
    WaitForTurn(ann(), bob(), RED);
    if (HasFatalFailure()) return;
    // While Ann thinks, Bob's screen shows her piece above a column of the board.
    double hover = MatchProcesses::Find(bob(), "gameObjectTurn")["position"][0].get<double>();
    EXPECT_EQ(hover, std::round(hover));
  }
  Drop(ann(), bob(), 0, 2);
  if (HasFatalFailure()) return;

  ASSERT_TRUE(match.AdvanceUntil(5, [&] {
    return MatchProcesses::IsActive(ann(), "GameoverPanel") && MatchProcesses::IsActive(bob(), "GameoverPanel");
  }));
  EXPECT_EQ(MatchProcesses::Find(ann(), "GameoverTitle")["sprite"], "trophy");
  EXPECT_EQ(MatchProcesses::Find(bob(), "GameoverTitle")["sprite"], "sad_face");
  for (AppProcess* player : {&ann(), &bob()}) {
    EXPECT_EQ(MatchProcesses::Find(*player, "WinnerName")["text"], "Ann");
    EXPECT_EQ(MatchProcesses::Find(*player, "LoserName")["text"], "Bob");
  }
  // Both began with 1000: the winner is back where it started, the loser 100 down.
  EXPECT_EQ(MatchProcesses::Coins(ann()), 1000);
  EXPECT_EQ(MatchProcesses::Coins(bob()), 900);
  // No further waiting piece once the match is over.
  match.Advance(1);
  EXPECT_FALSE(MatchProcesses::Find(ann(), "gameObjectTurn").is_object());
  EXPECT_FALSE(MatchProcesses::Find(bob(), "gameObjectTurn").is_object());
}

}  // namespace
