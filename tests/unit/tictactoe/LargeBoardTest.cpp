// The large board is decided on the device that decided its last small
// board: a line of won small boards wins, a drawn small board counts for
// nobody, and nine decided boards without a line end the match by count.
#include <gmock/gmock.h>

#include "app/profile/User.h"
#include "engine/Runtime.h"
#include "tests/unit/tictactoe/BoardFixture.h"

namespace TicTacToeTests {
namespace {

using ::testing::Contains;
using ::testing::Not;

struct LargeBoardCase {
  const char* name;
  // The nine small boards in reading order: X and D (drawn) are decided by
  // the local player X, in this order, after the opponent's O results.
  const char* results;
  const char* order;  // the places of the local decisions, the last one last
  bool over;
  const char* logLine;
  const char* line;  // the boards marked as the winning line

  friend void PrintTo(const LargeBoardCase& c, std::ostream* os) { *os << c.name; }
};

class LargeBoardTest : public BoardFixture, public ::testing::WithParamInterface<LargeBoardCase> {};

TEST_P(LargeBoardTest, EndsTheMatchOnlyOnALineOrOnNineDecidedBoards) {
  const LargeBoardCase& c = GetParam();
  Start(true);
  for (int board = 0; board < 9; ++board)
    if (c.results[board] == 'O') OpponentDecides(board, BlockStatus::O);
  for (const char* place = c.order; *place; ++place) {
    int board = *place - '0';
    Play(board, c.results[board] == 'X' ? WIN_BY_LOCAL : DRAW_BY_X);
  }
  std::vector<std::string> log = TakeLog();
  EXPECT_EQ(MultiplayerController::IsGameOver(), c.over);
  for (int board = 0; board < 9; ++board)
    EXPECT_EQ(Grid(board).LineMark->IsActiveSelf(), std::string(c.line).find(char('0' + board)) != std::string::npos)
        << "board " << board;
  MultiplayerController& frame = *MultiplayerController::Instance;
  // The decided board stays in sight for a moment before the panel covers it.
  EXPECT_FALSE(frame.GameoverPanel->IsActiveSelf());
  for (int frameCount = 0; frameCount < 91; ++frameCount) Engine::Runtime::Get().Frame(1.0 / 60);
  EXPECT_EQ(frame.GameoverPanel->IsActiveSelf(), c.over);
  if (c.over) {
    // The player who decided the last board is the winner, whatever the count.
    EXPECT_EQ(frame.GameoverTitle->sprite, frame.WinnerSprite);
    EXPECT_EQ(User::Coins(), 1100);
    EXPECT_THAT(log, Contains(c.logLine));
  } else {
    EXPECT_FALSE(MultiplayerController::IsMyTurn());  // the turn passed
    EXPECT_THAT(log, Not(Contains("X Winner")));
    EXPECT_EQ(User::Coins(), 1000);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, LargeBoardTest,
    ::testing::Values(LargeBoardCase{"ADiagonalOfWonBoardsWins", "X...X...X", "048", true, "X Winner", "048"},
                      LargeBoardCase{"ARowOfWonBoardsWins", "OO....XXX", "867", true, "X Winner", "678"},
                      LargeBoardCase{"ADrawnBoardInTheRowCountsForNobody", "XXD......", "012", false, "", ""},
                      LargeBoardCase{"TheOpponentsLineIsNotDecidedHere", "OOOX.....", "3", false, "", ""},
                      LargeBoardCase{"NineDecidedWithoutALineGoToTheLastMoverAndLogTheCountForO", "XXOOXOOOD", "8014",
                                     true, "Winner : O by Count", ""},
                      LargeBoardCase{"NineDecidedByADrawnBoardLogTheCountForX", "XXOXOXDXO", "013576", true,
                                     "Winner : X by Count", ""},
                      LargeBoardCase{"NineDecidedWithEqualCountsLogADraw", "XXOXXOOOD", "80134", true, "Draw", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace TicTacToeTests
