// A whole match of ultimate tic-tac-toe between two app processes through
// the real server, played by taps from the first move to the game-over panel.
#include <gtest/gtest.h>

#include <string>

#include "app/core/Games.h"
#include "tests/support/MatchProcesses.h"

namespace {

using nlohmann::json;

std::string Cell(const std::string& board, int number) { return board + "/Cell[" + std::to_string(number) + "]"; }

class TicTacToeMatch : public GameMatchTest {
 protected:
  TicTacToeMatch() : GameMatchTest(Games::TicTacToe, "TicTacToe") {}

  // A finger on the cell, off its centre towards a corner: the tap must
  // still land on that cell.
  static void TapCell(AppProcess& player, const std::string& cell) {
    json rect = MatchProcesses::Find(player, cell)["screenRect"];
    ASSERT_TRUE(rect.is_array()) << cell;
    double x = rect[0].get<double>() + rect[2].get<double>() * 0.25;
    double y = rect[1].get<double>() + rect[3].get<double>() * 0.75;
    json tap = player.Send("tap " + std::to_string(static_cast<int>(x)) + " " + std::to_string(static_cast<int>(y)));
    EXPECT_EQ(tap["hit"], cell.substr(cell.find('/') + 1)) << cell;
  }

  // A move that passes the turn: the other player's cover lifts.
  void Move(AppProcess& mover, AppProcess& waiting, const std::string& cell) {
    TapCell(mover, cell);
    ASSERT_TRUE(match.AdvanceUntil(10, [&] { return !MatchProcesses::IsActive(waiting, "HideUI"); })) << cell;
    EXPECT_TRUE(MatchProcesses::IsActive(mover, "HideUI")) << cell;
  }
};

TEST_F(TicTacToeMatch, XWinsTheDiagonalOfSmallBoardsAndTheCoinsSettle) {
  // Ann created the room, so she moves first as X; Bob waits under the cover.
  EXPECT_FALSE(MatchProcesses::IsActive(ann(), "HideUI"));
  EXPECT_TRUE(MatchProcesses::IsActive(bob(), "HideUI"));
  EXPECT_EQ(MatchProcesses::Coins(ann()), 900);
  EXPECT_EQ(MatchProcesses::Coins(bob()), 900);

  // Bob answers on the top and bottom boards without ever making a line.
  const char* bobCells[][2] = {{"Top", "1"},    {"Top", "2"},    {"Top", "4"},    {"Top", "5"},
                               {"Bottom", "1"}, {"Bottom", "2"}, {"Bottom", "4"}, {"Bottom", "5"}};
  int reply = 0;
  for (const char* board : {"TopLeft", "Center", "BottomRight"}) {
    for (int number = 1; number <= 3; ++number) {
      if (reply == 8) break;
      Move(ann(), bob(), Cell(board, number));
      if (HasFatalFailure()) return;
      Move(bob(), ann(), Cell(bobCells[reply][0], std::stoi(bobCells[reply][1])));
      if (HasFatalFailure()) return;
      ++reply;
    }
    // Both devices show the board Ann has just won.
    if (std::string(board) != "BottomRight") {
      for (AppProcess* player : {&ann(), &bob()}) {
        EXPECT_TRUE(MatchProcesses::IsActive(*player, std::string(board) + "/WinningBlock")) << board;
        EXPECT_EQ(MatchProcesses::Find(*player, std::string(board) + "/WinningBlock/WinningBlockIcon")["sprite"],
                  "tictactoe_x");
      }
    }
  }
  // Ann's last cross completes the diagonal of small boards.
  TapCell(ann(), Cell("BottomRight", 3));
  ASSERT_TRUE(match.AdvanceUntil(10, [&] { return MatchProcesses::IsActive(bob(), "GameoverPanel"); }));
  EXPECT_TRUE(MatchProcesses::IsActive(ann(), "GameoverPanel"));
  EXPECT_EQ(MatchProcesses::Find(ann(), "GameoverTitle")["sprite"], "trophy");
  EXPECT_EQ(MatchProcesses::Find(bob(), "GameoverTitle")["sprite"], "sad_face");
  for (AppProcess* player : {&ann(), &bob()}) {
    EXPECT_EQ(MatchProcesses::Find(*player, "WinnerName")["text"], "Ann");
    EXPECT_EQ(MatchProcesses::Find(*player, "LoserName")["text"], "Bob");
    EXPECT_TRUE(MatchProcesses::IsActive(*player, "BottomRight/WinningBlock"));
  }
  // The winning move was never sent as a move: Bob's last cell stays empty.
  EXPECT_FALSE(MatchProcesses::IsActive(bob(), Cell("BottomRight", 3) + "/IconImage"));

  // Both began with 1000: the winner is back where it started, the loser 100 down.
  EXPECT_EQ(MatchProcesses::Coins(ann()), 1000);
  EXPECT_EQ(MatchProcesses::Coins(bob()), 900);
}

}  // namespace
