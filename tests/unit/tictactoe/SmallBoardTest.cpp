// A small board is decided on the device of the player who decided it: won
// by the local player's line, drawn on its ninth cell, and won by the
// opponent only when the opponent's result arrives.
#include <gmock/gmock.h>

#include "app/network/MatchEvents.h"
#include "tests/unit/tictactoe/BoardFixture.h"

namespace TicTacToeTests {
namespace {

using ::testing::Contains;

constexpr int CENTRE = 4;

struct SmallBoardCase {
  const char* name;
  bool localMovesFirst;
  const char* moves;  // on the centre board, see BoardFixture::Play
  bool decided;
  BlockStatus value;
  const char* picture;  // of the result display
  int xBoards, oBoards;
  const char* logLine;

  friend void PrintTo(const SmallBoardCase& c, std::ostream* os) { *os << c.name; }
};

class SmallBoardTest : public BoardFixture, public ::testing::WithParamInterface<SmallBoardCase> {};

TEST_P(SmallBoardTest, DecidesTheBoardOnlyWhereTheRuleSays) {
  const SmallBoardCase& c = GetParam();
  Start(c.localMovesFirst);
  Play(CENTRE, c.moves);
  std::vector<std::string> log = TakeLog();
  TicTacToe::GridController& grid = Grid(CENTRE);
  EXPECT_EQ(grid.WinningBlock->IsActiveSelf(), c.decided);
  EXPECT_EQ(grid.BlockValue(), c.value);
  EXPECT_EQ(Game().WinnerXCounter(), c.xBoards);
  EXPECT_EQ(Game().WinnerOCounter(), c.oBoards);
  if (c.decided) {
    EXPECT_EQ(grid.WinningBlockIcon->sprite.name, c.picture);
    EXPECT_THAT(log, Contains(c.logLine));
  }
  bool drawn = c.decided && c.value == BlockStatus::None;
  EXPECT_EQ(grid.WinningBlock->Get<Engine::Image>()->color == (Engine::Color{1, 0, 0, 1}), drawn);
  EXPECT_FALSE(MultiplayerController::IsGameOver());
}

// The deciding device sends a board's result before the move that decided
// it, so a result from the opponent comes before their last cell.
INSTANTIATE_TEST_SUITE_P(
    Table, SmallBoardTest,
    ::testing::Values(
        SmallBoardCase{"XWinsWithTheDiagonalFromTopLeft", true, "m1 t2 m5 t3 m9", true, BlockStatus::X, "tictactoe_x",
                       1, 0, "X Win Counter = 1"},
        SmallBoardCase{"OWinsWithTheMiddleColumnOnItsOwnDevice", false, "t1 m2 t3 m5 t4 m8", true, BlockStatus::O,
                       "tictactoe_o", 0, 1, "O Win Counter = 1"},
        SmallBoardCase{"TwoInALineAreNotYetAWin", true, "m1 t5 m2", false, BlockStatus::None, "", 0, 0, ""},
        SmallBoardCase{"TheNinthCellPlayedLocallyWithoutALineDraws", true, DRAW_BY_X, true, BlockStatus::None,
                       "tictactoe_draw", 0, 0, "Draw"},
        SmallBoardCase{"TheOpponentsLineIsNotAWinHere", true, "m2 t1 m3 t5 m4 t9", false, BlockStatus::None, "", 0, 0,
                       ""},
        SmallBoardCase{"TheOpponentsLineWinsWhenItsResultArrives", true, "m2 t1 m3 t5 m4 rO t9", true, BlockStatus::O,
                       "tictactoe_o", 0, 1, "O Win Counter = 1"},
        SmallBoardCase{"TheOpponentsNinthCellDrawsWhenItsResultArrives", false, "t1 m2 t3 m5 t4 m6 t8 m7 rD t9", true,
                       BlockStatus::None, "tictactoe_draw", 0, 0, "Draw"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SmallBoardTest, AnOpponentsCellShowsTheirSymbolButRecordsNothing) {
  Start(true);
  OpponentPlays(CENTRE, 7);
  TicTacToe::BlockController& cell = Cell(CENTRE, 7);
  EXPECT_EQ(cell.BlockValue(), BlockStatus::None);
  EXPECT_TRUE(cell.IconImage->object().IsActiveSelf());
  EXPECT_EQ(cell.IconImage->sprite.name, "tictactoe_o");
  EXPECT_FALSE(cell.object().Get<Engine::Button>()->interactable);
}

TEST_F(SmallBoardTest, ALocalCellRecordsTheLocalSymbolAndIsPlayedOnce) {
  Start(false);
  Tap(CENTRE, 7);
  TicTacToe::BlockController& cell = Cell(CENTRE, 7);
  EXPECT_EQ(cell.BlockValue(), BlockStatus::O);
  EXPECT_EQ(cell.IconImage->sprite.name, "tictactoe_o");
  EXPECT_FALSE(cell.object().Get<Engine::Button>()->interactable);
}

TEST_F(SmallBoardTest, AnOpponentsMoveInTheLocalSymbolTakesNoCell) {
  Start(true);
  Tap(CENTRE, 1);
  ASSERT_FALSE(MultiplayerController::IsMyTurn());
  Game().match->Receive(TicTacToe::GameManager::MOVE, MatchEvents::Join({CENTRE, static_cast<int>(BlockStatus::X), 7}));
  EXPECT_TRUE(MultiplayerController::IsMyTurn());  // the event was readable, so the turn passed
  TicTacToe::BlockController& cell = Cell(CENTRE, 7);
  EXPECT_EQ(cell.BlockValue(), BlockStatus::None);
  EXPECT_FALSE(cell.IconImage->object().IsActiveSelf());
  // The cell is still free for the local player.
  Tap(CENTRE, 7);
  EXPECT_EQ(cell.BlockValue(), BlockStatus::X);
  EXPECT_EQ(cell.IconImage->sprite.name, "tictactoe_x");
}

}  // namespace
}  // namespace TicTacToeTests
