// The board model on its own: small boards decided by the local player's
// moves, the large board's line and its nine decided boards, and the
// opponent's moves and results as they arrive.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <sstream>
#include <string>

#include "games/tictactoe/UltimateBoard.h"

namespace {

using TicTacToe::BlockPosition;
using TicTacToe::BlockStatus;
using TicTacToe::BoardResult;
using TicTacToe::Move;
using TicTacToe::Outcome;
using TicTacToe::Played;
using TicTacToe::UltimateBoard;

constexpr BlockStatus X = BlockStatus::X;
constexpr BlockStatus O = BlockStatus::O;
constexpr BlockStatus N = BlockStatus::None;

// Swaps X and O. None would come out as X too, so callers pass only one of the two symbols.
BlockStatus Other(BlockStatus symbol) { return symbol == X ? O : X; }

// The cast checks no range, which lets the tests below build places such as 9 and -1 that name no
// small board.
BlockPosition Place(int index) { return static_cast<BlockPosition>(index); }

/// Moves on one small board, separated by spaces: "m5" the local player
/// plays cell 5, "t5" the opponent's move on cell 5 arrives. Returns what
/// the last local move did.
Played Moves(UltimateBoard& board, int place, BlockStatus local, const std::string& moves) {
  std::istringstream in(moves);
  std::string move;
  // Holds what the latest "m" move returned. A text with only "t" moves returns this untouched
  // default, so its outcome says nothing about the board.
  Played last;
  while (in >> move) {
    // One digit is read, so cells run from 1 to 9, while places on the large board run from 0 to
    // 8.
    int cell = move[1] - '0';
    if (move[0] == 'm') last = board.Play({Place(place), cell, local});
    // The return value of Apply is dropped on purpose here, because some texts hold moves that
    // must be refused, as in "m5 t5". Callers look at the board afterwards to see the effect.
    if (move[0] == 't') board.Apply(Move{Place(place), cell, Other(local)});
  }
  return last;
}

/// Every cell and every result, so a test can see that nothing changed.
std::string Snapshot(const UltimateBoard& board) {
  // Indexed by the numeric value of a status, so None, X and O must stay 0, 1 and 2, and any other
  // value would read past the array.
  const char symbols[] = {'.', 'X', 'O'};
  std::string out;
  for (int place = 0; place < 9; ++place) {
    for (int cell = 1; cell <= 9; ++cell) out += symbols[static_cast<int>(board.Cell(Place(place), cell))];
    // A drawn board and an undecided one both give None as their result. The dash keeps them
    // apart: nine cells followed by '.' mean a draw, nine cells followed by '-' mean no decision
    // yet.
    out += board.IsDecided(Place(place)) ? symbols[static_cast<int>(board.Result(Place(place)))] : '-';
    out += ' ';
  }
  return out;
}

// Each case plays on the centre board of a fresh model and looks at the last local move, which
// need not be the last move of the text. In "t1 m2 t3 m5 t4 m6 t8 m7 t9" the outcome belongs to
// m7, while the board is checked after t9, when all nine cells are full and it must still be
// undecided. In "m1 t2 m3 t4 m5 t6 m8 t7 m9" the ninth cell also completes 1-5-9, so the line has
// to be tested before the draw.
TEST(UltimateBoardTest, ASmallBoardIsDecidedOnlyByTheLocalPlayersMoves) {
  struct Case {
    const char* name;
    BlockStatus local;
    const char* moves;
    Outcome lastLocal;
    bool decided;
    BlockStatus result;
  } cases[] = {
      {"the diagonal from top left wins", X, "m1 t2 m5 t3 m9", Outcome::BoardDecided, true, X},
      {"the middle column wins for O", O, "t1 m2 t3 m5 t4 m8", Outcome::BoardDecided, true, O},
      {"two in a line are not yet a win", X, "m1 t5 m2", Outcome::Taken, false, N},
      {"the ninth cell without a line draws", X, "m1 t2 m3 t5 m4 t6 m8 t7 m9", Outcome::BoardDecided, true, N},
      {"a line on the ninth cell wins, not draws", X, "m1 t2 m3 t4 m5 t6 m8 t7 m9", Outcome::BoardDecided, true, X},
      {"the opponent's line is not decided here", X, "m2 t1 m3 t5 m4 t9", Outcome::Taken, false, N},
      {"the opponent's ninth cell decides nothing here", O, "t1 m2 t3 m5 t4 m6 t8 m7 t9", Outcome::Taken, false, N},
      {"a played cell takes no second move", X, "t5 m5", Outcome::Refused, false, N},
      {"a decided board takes no further move", X, "m1 m2 m3 m5", Outcome::Refused, true, X},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UltimateBoard board;
    Played played = Moves(board, 4, c.local, c.moves);
    EXPECT_EQ(played.outcome, c.lastLocal);
    // A refused move decides nothing, so its own result is not compared, even where the board
    // already has a winner from an earlier move.
    if (played.outcome == Outcome::BoardDecided) {
      EXPECT_EQ(played.result, c.result);
    }
    EXPECT_EQ(board.IsDecided(Place(4)), c.decided);
    EXPECT_EQ(board.Result(Place(4)), c.result);
    // Only one board is played, so the count is 0 or 1. A draw raises it but leaves both won
    // counts at 0.
    EXPECT_EQ(board.DecidedCount(), c.decided ? 1 : 0);
    EXPECT_EQ(board.WonCount(X), c.decided && c.result == X ? 1 : 0);
    EXPECT_EQ(board.WonCount(O), c.decided && c.result == O ? 1 : 0);
  }
}

// The four texts cover both movers in both orders. Whoever comes first keeps the cell, so the
// first letter of the text gives the expected symbol.
TEST(UltimateBoardTest, APlayedCellKeepsItsFirstSymbol) {
  for (const char* moves : {"m5 m5", "m5 t5", "t5 m5", "t5 t5"}) {
    SCOPED_TRACE(moves);
    UltimateBoard board;
    Moves(board, 0, X, moves);
    EXPECT_EQ(board.Cell(Place(0), 5), moves[0] == 'm' ? X : O);
    for (int cell : {1, 2, 3, 4, 6, 7, 8, 9}) EXPECT_EQ(board.Cell(Place(0), cell), N) << cell;
  }
}

// X holds 2, 3 and 4 and O holds 1 and 5, so cell 9 completes O's diagonal. The result comes in
// first and decides the board, so Apply must still fill a free cell on a decided board, while Play
// must refuse one.
TEST(UltimateBoardTest, TheOpponentsMoveThatDecidedABoardArrivesAfterItsResult) {
  UltimateBoard board;
  Moves(board, 4, X, "m2 t1 m3 t5 m4");
  ASSERT_TRUE(board.Apply(BoardResult{Place(4), O}));
  EXPECT_TRUE(board.Apply(Move{Place(4), 9, O}));
  EXPECT_EQ(board.Cell(Place(4), 9), O);
  EXPECT_EQ(board.Result(Place(4)), O);
  // Still 1 after the late cell: the line it completes must not count the board a second time.
  EXPECT_EQ(board.WonCount(O), 1);
  // The local player cannot follow it there.
  EXPECT_EQ(board.Play({Place(4), 6, X}).outcome, Outcome::Refused);
  EXPECT_EQ(board.Cell(Place(4), 6), N);
}

// One large board and the state expected after its last local decision. The text in `results` must
// have nine characters, and `order` must list the place of each X and D once.
struct LargeBoardCase {
  const char* name;
  // The nine small boards in reading order: X and D (drawn) are decided by
  // local X moves in `order`, O arrives first as the opponent's result.
  const char* results;
  const char* order;
  Outcome last;
  int xBoards, oBoards;
  std::optional<std::array<int, 3>> xLine;  // the line the screen marks
};

TEST(UltimateBoardTest, TheLargeBoardEndsOnTheMoversLineOrOnNineDecidedBoards) {
  const LargeBoardCase cases[] = {
      {"a diagonal of won boards", "X...X...X", "048", Outcome::LineWon, 3, 0, {{0, 4, 8}}},
      {"a row of won boards beside the opponent's", "OO....XXX", "867", Outcome::LineWon, 3, 2, {{6, 7, 8}}},
      {"a drawn board in the row counts for nobody", "XXD......", "012", Outcome::BoardDecided, 2, 0, {}},
      {"the opponent's line is not decided here", "OOOX.....", "3", Outcome::BoardDecided, 1, 3, {}},
      {"nine decided without a line, O ahead", "XXOOXOOOD", "8014", Outcome::AllDecided, 3, 5, {}},
      {"nine decided by a drawn board, X ahead", "XXOXOXDXO", "013576", Outcome::AllDecided, 5, 3, {}},
      {"nine decided with equal counts", "XXOXXOOOD", "80134", Outcome::AllDecided, 4, 4, {}},
      {"the ninth decided board completes a line", "XOXOXOOXX", "02478", Outcome::LineWon, 5, 4, {{0, 4, 8}}},
  };
  for (const LargeBoardCase& c : cases) {
    SCOPED_TRACE(c.name);
    UltimateBoard board;
    for (int place = 0; place < 9; ++place) {
      if (c.results[place] == 'O') {
        ASSERT_TRUE(board.Apply(BoardResult{Place(place), O}));
      }
    }
    Played played;
    int last = 0;
    for (const char* place = c.order; *place; ++place) {
      last = *place - '0';
      // Both texts end on the local move that decides the board, "m1 m2 m3" by the top row and the
      // longer one by filling the ninth cell without a line. So `played` describes the decision
      // itself, and after the loop it belongs to board `last`.
      played = Moves(board, last, X, c.results[last] == 'X' ? "m1 m2 m3" : "m1 t2 m3 t5 m4 t6 m8 t7 m9");
    }
    EXPECT_EQ(played.outcome, c.last);
    EXPECT_EQ(played.result, c.results[last] == 'X' ? X : N);
    EXPECT_EQ(board.WonCount(X), c.xBoards);
    EXPECT_EQ(board.WonCount(O), c.oBoards);
    EXPECT_EQ(board.HasLargeLine(X), c.last == Outcome::LineWon);
    EXPECT_EQ(board.LargeLine(X), c.xLine);
    int decided = 0;
    // Each character other than '.' stands for a decided board, so "OO....XXX" gives 5.
    for (const char* r = c.results; *r; ++r) decided += *r != '.';
    EXPECT_EQ(board.DecidedCount(), decided);
  }
}

// Starts from a board with something in it, so that an overwritten cell or a revised result would
// show: board 4 won by X, board 0 with X on 5 and O on 9, board 8 won by O.
TEST(UltimateBoardTest, WhatNamesNoPlaceSymbolOrResultChangesNothing) {
  UltimateBoard board;
  Moves(board, 4, X, "m1 t7 m2 t8 m3");
  Moves(board, 0, X, "m5 t9");
  ASSERT_TRUE(board.Apply(BoardResult{Place(8), O}));
  const std::string before = Snapshot(board);

  const Move moves[] = {
      {Place(9), 3, O},  {Place(-1), 3, O}, {Place(0), 0, O},  {Place(0), 10, O},
      {Place(0), -1, O}, {Place(0), 1, N},  {Place(0), 1, static_cast<BlockStatus>(3)},
      {Place(0), 5, O},  // a played cell
  };
  for (const Move& move : moves) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(move.board) << "-" << static_cast<int>(move.symbol) << "-"
                                      << move.cell);
    EXPECT_FALSE(board.Apply(move));
    EXPECT_EQ(board.Play(move).outcome, Outcome::Refused);
    // Taken after both calls, so a change made by either Apply or Play is caught.
    EXPECT_EQ(Snapshot(board), before);
  }
  const BoardResult results[] = {
      {Place(9), O}, {Place(-1), O}, {Place(1), static_cast<BlockStatus>(3)}, {Place(1), static_cast<BlockStatus>(-1)},
      {Place(4), O},  // decided here as X: a result is not revised
      {Place(8), X},  // decided before as O
  };
  for (const BoardResult& result : results) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(result.board) << "-" << static_cast<int>(result.result));
    EXPECT_FALSE(board.Apply(result));
    EXPECT_EQ(Snapshot(board), before);
  }
  // The snapshot holds cells and results but not the counters, so these are checked on their own.
  // Boards 4 and 8 are the two decided ones.
  EXPECT_EQ(board.WonCount(X), 1);
  EXPECT_EQ(board.WonCount(O), 1);
  EXPECT_EQ(board.DecidedCount(), 2);
  // Reading a place that does not exist must also be harmless: it answers None and undecided.
  EXPECT_EQ(board.Cell(Place(9), 1), N);
  EXPECT_EQ(board.Result(Place(9)), N);
  EXPECT_FALSE(board.IsDecided(Place(9)));
}

}  // namespace
