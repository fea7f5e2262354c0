// A small board is decided on the device of the player who decided it: won
// by the local player's line, drawn on its ninth cell, and won by the
// opponent only when the opponent's result arrives.
#include <functional>

#include <gmock/gmock.h>

#include "tests/unit/tictactoe/BoardFixture.h"

namespace TicTacToeTests {
namespace {

using ::testing::Contains;

constexpr int CENTRE = 4;

struct SmallBoardCase {
  const char* name;
  bool localMovesFirst;
  std::function<void(BoardFixture&)> play;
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
  c.play(*this);
  std::vector<std::string> log = TakeLog();
  TicTacToe::GridController& grid = Grid(CENTRE);
  EXPECT_EQ(grid.WinningBlock->ActiveSelf(), c.decided);
  EXPECT_EQ(grid.BlockValue, c.value);
  EXPECT_EQ(Game().WinnerXCounter, c.xBoards);
  EXPECT_EQ(Game().WinnerOCounter, c.oBoards);
  if (c.decided) {
    EXPECT_EQ(grid.WinningBlockIcon->sprite.name, c.picture);
    EXPECT_THAT(log, Contains(c.logLine));
  }
  bool drawn = c.decided && c.value == BlockStatus::None;
  EXPECT_EQ(grid.WinningBlock->GetComponent<Engine::Image>()->color == (Engine::Color{1, 0, 0, 1}), drawn);
  EXPECT_FALSE(MultiplayerController::IsGameOver);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SmallBoardTest,
    ::testing::Values(
        SmallBoardCase{"XWinsWithTheDiagonalFromTopLeft", true,
                       [](BoardFixture& f) {
                         f.Tap(CENTRE, 1); f.OpponentPlays(CENTRE, 2); f.Tap(CENTRE, 5);
                         f.OpponentPlays(CENTRE, 3); f.Tap(CENTRE, 9);
                       },
                       true, BlockStatus::X, "tictactoe_x", 1, 0, "X Win Counter = 1"},
        SmallBoardCase{"OWinsWithTheMiddleColumnOnItsOwnDevice", false,
                       [](BoardFixture& f) {
                         f.OpponentPlays(CENTRE, 1); f.Tap(CENTRE, 2); f.OpponentPlays(CENTRE, 3);
                         f.Tap(CENTRE, 5); f.OpponentPlays(CENTRE, 4); f.Tap(CENTRE, 8);
                       },
                       true, BlockStatus::O, "tictactoe_o", 0, 1, "O Win Counter = 1"},
        SmallBoardCase{"TwoInALineAreNotYetAWin", true,
                       [](BoardFixture& f) { f.Tap(CENTRE, 1); f.OpponentPlays(CENTRE, 5); f.Tap(CENTRE, 2); },
                       false, BlockStatus::None, "", 0, 0, ""},
        SmallBoardCase{"TheNinthCellPlayedLocallyWithoutALineDraws", true,
                       [](BoardFixture& f) { f.DrawLocally(CENTRE); }, true, BlockStatus::None, "tictactoe_draw",
                       0, 0, "Draw"},
        SmallBoardCase{"TheOpponentsLineIsNotAWinHere", true,
                       [](BoardFixture& f) {
                         f.Tap(CENTRE, 2); f.OpponentPlays(CENTRE, 1); f.Tap(CENTRE, 3);
                         f.OpponentPlays(CENTRE, 5); f.Tap(CENTRE, 4); f.OpponentPlays(CENTRE, 9);
                       },
                       false, BlockStatus::None, "", 0, 0, ""},
        SmallBoardCase{"TheOpponentsLineWinsWhenItsResultArrives", true,
                       [](BoardFixture& f) {
                         f.Tap(CENTRE, 2); f.OpponentPlays(CENTRE, 1); f.Tap(CENTRE, 3);
                         f.OpponentPlays(CENTRE, 5); f.Tap(CENTRE, 4);
                         f.OpponentDecides(CENTRE, BlockStatus::O);
                         f.OpponentPlays(CENTRE, 9);
                       },
                       true, BlockStatus::O, "tictactoe_o", 0, 1, "O Win Counter = 1"},
        SmallBoardCase{"TheOpponentsNinthCellDrawsWhenItsResultArrives", false,
                       [](BoardFixture& f) {
                         // The local O answers X's draw pattern; X fills the ninth cell.
                         const int theirs[] = {1, 3, 4, 8}, mine[] = {2, 5, 6, 7};
                         for (int i = 0; i < 4; ++i) {
                           f.OpponentPlays(CENTRE, theirs[i]);
                           f.Tap(CENTRE, mine[i]);
                         }
                         // The deciding device sends the result before the move.
                         f.OpponentDecides(CENTRE, BlockStatus::None);
                         f.OpponentPlays(CENTRE, 9);
                       },
                       true, BlockStatus::None, "tictactoe_draw", 0, 0, "Draw"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SmallBoardTest, AnOpponentsCellShowsTheirSymbolButRecordsNothing) {
  Start(true);
  OpponentPlays(CENTRE, 7);
  TicTacToe::BlockController& cell = Cell(CENTRE, 7);
  EXPECT_EQ(cell.BlockValue, BlockStatus::None);
  EXPECT_TRUE(cell.IconImage->gameObject().ActiveSelf());
  EXPECT_EQ(cell.IconImage->sprite.name, "tictactoe_o");
  EXPECT_FALSE(cell.gameObject().GetComponent<Engine::Button>()->interactable);
}

TEST_F(SmallBoardTest, ALocalCellRecordsTheLocalSymbolAndIsPlayedOnce) {
  Start(false);
  Tap(CENTRE, 7);
  TicTacToe::BlockController& cell = Cell(CENTRE, 7);
  EXPECT_EQ(cell.BlockValue, BlockStatus::O);
  EXPECT_EQ(cell.IconImage->sprite.name, "tictactoe_o");
  EXPECT_FALSE(cell.gameObject().GetComponent<Engine::Button>()->interactable);
}

}  // namespace
}  // namespace TicTacToeTests
