// The field's drops, its possible moves, its copies and the line test
// around the last drop.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "games/dropfour/Random.h"
#include "games/dropfour/tree/Bitboard.h"
#include "tests/unit/dropfour/Boards.h"

namespace DropFourTests {
namespace {

using DropFour::Field;
using DropFour::Random;

TEST(FieldTest, DropsLandFromTheBottomRowUpAndAFullColumnChangesNothing) {
  Field field(4, 4, 4, true, true, 0, {});
  EXPECT_TRUE(field.IsPlayersTurn());
  for (int expected : {3, 2, 1, 0}) EXPECT_EQ(field.DropInColumn(1), expected);
  // Four of one side in column 1, the last drop on top of them.
  ASSERT_TRUE(field.CheckForVictory());
  Picture before = ToPicture(field);
  EXPECT_EQ(field.DropInColumn(1), -1);
  EXPECT_EQ(ToPicture(field), before);
  EXPECT_EQ(field.PiecesNumber(), 4);
  EXPECT_TRUE(field.IsPlayersTurn());
  EXPECT_TRUE(field.CheckForVictory()) << "the last drop is still the one in row 0";
}

TEST(FieldTest, PossibleMovesAreTheOpenColumnsInAscendingOrder) {
  struct Case {
    const char* name;
    Picture picture;
    std::vector<int> drops;
    std::map<int, int> cells;
  } cases[] = {
      {"empty", {"....", "....", "....", "...."}, {0, 1, 2, 3}, {{0, 3}, {1, 3}, {2, 3}, {3, 3}}},
      {"columns 1 and 3 full", {".X.O", ".O.X", "XX.O", "OOXX"}, {0, 2}, {{0, 1}, {2, 2}}},
      {"full", {"XOXO", "XOXO", "OXOX", "OXOX"}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field field = FromPicture(c.picture, true);
    EXPECT_EQ(field.GetPossibleDrops(), c.drops);
    EXPECT_EQ(field.GetPossibleCells(), c.cells);
    EXPECT_EQ(field.ContainsEmptyCell(), !c.drops.empty());
    Random r(7);
    std::set<int> drawn;
    for (int i = 0; i < 200; ++i) drawn.insert(field.GetRandomMove(r));
    drawn.insert(field.GetRandomMove());
    std::set<int> possible(c.drops.begin(), c.drops.end());
    EXPECT_EQ(drawn, c.drops.empty() ? std::set<int>{-1} : possible);
  }
}

TEST(FieldTest, TheLineTestLooksAtTheRunThroughTheLastDrop) {
  struct Case {
    const char* name;
    Picture picture;
    int column;
    bool allowDiagonally;
    bool line;
    int numPiecesToWin = 4;
  } cases[] = {
      {"left end of a row", {"....", "....", "....", ".XXX"}, 0, true, true},
      {"right end of a row", {"....", "....", "....", "XXX."}, 3, true, true},
      {"inside a row", {"....", "....", "....", "X.XX"}, 1, true, true},
      {"three below", {"....", "X...", "X...", "XO.."}, 0, true, true},
      {"three above are never counted", {"X...", "X...", "X...", "...."}, 0, true, false},
      {"a broken row", {"....", "....", "....", "XX.O"}, 2, true, false},
      {"the other side's row", {"....", "....", "....", "OOO."}, 3, true, false},
      {"rising diagonal", {"....", "..XO", ".XOO", "XOOX"}, 3, true, true},
      {"rising diagonal, diagonals off", {"....", "..XO", ".XOO", "XOOX"}, 3, false, false},
      {"falling diagonal", {"....", "OX..", "OOX.", "XOOX"}, 0, true, true},
      {"falling diagonal, diagonals off", {"....", "OX..", "OOX.", "XOOX"}, 0, false, false},
      {"inside a diagonal", {"...X", "..XO", "..OO", "XOOX"}, 1, true, true},
      {"five of five", {".....", ".....", ".....", "XXX.X"}, 3, true, true, 5},
      {"four of five", {".....", ".....", ".....", "XX.X."}, 2, true, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Field field = FromPicture(c.picture, true, c.numPiecesToWin, c.allowDiagonally);
    ASSERT_NE(field.DropInColumn(c.column), -1);
    EXPECT_EQ(field.CheckForVictory(), c.line);
  }
}

TEST(FieldTest, ACloneIsIndependentAndHasNoLastDropOfItsOwn) {
  Field field = FromPicture({"....", "....", "....", ".XXX"}, true);
  field.DropInColumn(0);
  ASSERT_TRUE(field.CheckForVictory());
  Field copy = field.Clone();
  EXPECT_EQ(ToPicture(copy), ToPicture(field));
  EXPECT_EQ(copy.PiecesNumber(), 4);
  EXPECT_TRUE(copy.IsPlayersTurn());
  EXPECT_FALSE(copy.CheckForVictory()) << "a copy looks at its empty top-left cell";
  copy.DropInColumn(1);
  copy.SwitchSide();
  copy.DropInColumn(1);
  EXPECT_EQ(field.Cell(1, 2), Field::Empty);
  EXPECT_EQ(field.PiecesNumber(), 4);
  EXPECT_TRUE(field.IsPlayersTurn());
  EXPECT_TRUE(field.CheckForVictory());

  // Copying into a field of its own storage gives the same copy.
  Field reused = FromPicture({"OOOO", "OOOO", "OOOO", "OOOO"}, false);
  field.CloneInto(reused);
  EXPECT_EQ(ToPicture(reused), ToPicture(field));
  EXPECT_EQ(reused.GetPossibleDrops(), field.GetPossibleDrops());
  EXPECT_FALSE(reused.CheckForVictory());
  EXPECT_EQ(reused.DropInColumn(1), 2);
}

TEST(FieldTest, APlayOutEndsAsRandomDropsOneByOneEnd) {
  struct Case {
    const char* name;
    Picture picture;
    bool allowDiagonally;
  } cases[] = {
      {"4x4 from the opening", {"....", "....", "....", "...."}, true},
      {"4x4 without diagonals", {"....", "....", "....", "...."}, false},
      {"4x4 with a full column", {"X...", "O...", "X...", "O.X."}, true},
      {"6x7 from the opening", Picture(6, "......."), true},
      {"6x7 without diagonals", {".......", ".......", ".......", ".......", "...O...", "..XXO.."}, false},
      {"a size played move by move", {".....", ".....", ".....", "....."}, true},
      // Only lines through a new drop end a playout, whatever the board
      // already holds; drops land on the lowest empty cell even below a
      // piece that hangs in the air.
      {"4x4 with a line already", {"....", "....", "....", "XXXX"}, true},
      {"6x7 with a line already", {".......", ".......", "O......", "O......", "O.X....", "OXX...."}, true},
      {"4x4 with a hanging piece", {"...O", "....", "....", "X..."}, true},
      {"6x7 with a hanging piece", {".......", "...X...", ".......", ".......", ".......", "..O...."}, false},
  };
  for (const Case& c : cases) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      Field played = FromPicture(c.picture, seed % 2 == 0, 4, c.allowDiagonally);
      Field stepped = played;
      Random r(seed), s(seed);
      bool result = played.PlayOut(r);
      EXPECT_EQ(result, PlayOutOneByOne(stepped, s));
      EXPECT_EQ(ToPicture(played), ToPicture(stepped));
      EXPECT_EQ(played.PiecesNumber(), stepped.PiecesNumber());
      EXPECT_EQ(played.IsPlayersTurn(), stepped.IsPlayersTurn());
      EXPECT_EQ(played.GetPossibleCells(), stepped.GetPossibleCells());
      EXPECT_EQ(played.GetPossibleDrops(), stepped.GetPossibleDrops());
      EXPECT_EQ(played.CheckForVictory(), stepped.CheckForVictory());
      // As many numbers drawn, and as many of their halves.
      for (int draw = 0; draw < 2; ++draw) EXPECT_EQ(r.Below(1 << 30), s.Below(1 << 30)) << "draw " << draw;
    }
  }
}

TEST(FieldTest, APlayOutEndsWhenNoColumnIsOpenWhateverThePieceCountSays) {
  // Full boards whose count says they are empty: no drop is possible, and
  // the playout ends as on a full field instead of trying for ever.
  for (int size : {4, 5}) {
    SCOPED_TRACE(size);
    std::vector<std::vector<int>> cells(size, std::vector<int>(size));
    for (int c = 0; c < size; ++c)
      for (int r = 0; r < size; ++r) cells[c][r] = (c / 2 + r) % 2 == 0 ? Field::Blue : Field::Red;
    Field field(size, size, 4, true, true, 0, cells);
    Random r(3);
    EXPECT_TRUE(field.PlayOut(r));
    EXPECT_EQ(field.GetPossibleDrops(), std::vector<int>{});
  }
}

// The two ways a one-word board draws its columns, from a list of the open
// columns and by depositing a bit into the open cells, must make the same
// moves from the same generator: from settled positions reached by random
// drops, with and without diagonals.
template <class Board>
void ExpectBothPlayOutsAlike(int rows, int columns, bool diagonals) {
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Field field(rows, columns, 4, diagonals, seed % 2 == 0, 0, {});
    Random walk(seed * 7919);
    // A few random drops, stopping before one that makes a line.
    for (int drops = walk.Below(rows * columns); drops > 0; --drops) {
      Field next = field;
      next.DropInColumn(next.GetRandomMove(walk));
      if (next.CheckForVictory()) break;
      next.SwitchSide();
      field = next;
    }
    auto start = Board::From(field.Pieces(true), field.Pieces(false), field.IsPlayersTurn());
    ASSERT_TRUE(start.has_value());
    Board listed = *start, deposited = *start;
    Random r(seed), s(seed);
    EXPECT_EQ(listed.PlayOutFromList(r), deposited.PlayOutByDeposit(s));
    EXPECT_EQ(listed.Pieces(true), deposited.Pieces(true));
    EXPECT_EQ(listed.Pieces(false), deposited.Pieces(false));
    EXPECT_EQ(listed.IsPlayersTurn(), deposited.IsPlayersTurn());
    EXPECT_EQ(listed.PiecesNumber(), deposited.PiecesNumber());
    EXPECT_EQ(listed.LastBit(), deposited.LastBit());
    EXPECT_EQ(listed.CheckForVictory(), deposited.CheckForVictory());
    for (int draw = 0; draw < 2; ++draw) EXPECT_EQ(r.Below(1 << 30), s.Below(1 << 30)) << "draw " << draw;
  }
}

TEST(FieldTest, APlayOutByDepositMakesTheMovesOfOneFromTheList) {
#if DROPFOUR_DEPOSITS
  if (!DropFour::CanDeposit()) GTEST_SKIP() << "this processor draws from the list only";
  ExpectBothPlayOutsAlike<DropFour::Bitboard<4, 4, true>>(4, 4, true);
  ExpectBothPlayOutsAlike<DropFour::Bitboard<4, 4, false>>(4, 4, false);
  ExpectBothPlayOutsAlike<DropFour::Bitboard<6, 7, true>>(6, 7, true);
  ExpectBothPlayOutsAlike<DropFour::Bitboard<6, 7, false>>(6, 7, false);
#else
  GTEST_SKIP() << "built without the deposit playout";
#endif
}

}  // namespace
}  // namespace DropFourTests
