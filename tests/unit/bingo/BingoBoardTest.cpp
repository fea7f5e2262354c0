// The bingo card's lines and the order in which it counts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "games/bingo/BingoBoard.h"

namespace {

using Bingo::BingoBoard;

struct Cell {
  int row, column;
};

// Cell [r][c] holds r * 5 + c + 1.
BingoBoard::Grid Ordered() {
  BingoBoard::Grid grid{};
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) grid[r][c] = r * 5 + c + 1;
  return grid;
}

// Gives the number that Ordered puts in a cell, so a test can mark by position: row 2, column 2 is
// 2 * 5 + 2 + 1 = 13.
int NumberAt(Cell cell) { return cell.row * 5 + cell.column + 1; }

std::vector<Cell> LineCells(int line) {
  std::vector<Cell> cells;
  for (int i = 0; i < 5; ++i) {
    if (line < 5) cells.push_back({line, i});
    else if (line < 10) cells.push_back({i, line - 5});
    else if (line == 10) cells.push_back({i, i});
    else cells.push_back({i, 4 - i});
  }
  return cells;
}

// The counted lines in ascending order, whatever order they were counted in.
std::vector<int> Counted(const BingoBoard& board) {
  std::vector<int> lines;
  for (int line = 0; line < BingoBoard::LINES; ++line)
    if (board.IsCounted(line)) lines.push_back(line);
  return lines;
}

TEST(BingoBoard, ANewCardHasNoLine) {
  BingoBoard::Grid grid = Ordered();
  BingoBoard board(grid);
  EXPECT_FALSE(board.IsBingo());
  EXPECT_FALSE(board.CheckNewBingo());
}

TEST(BingoBoard, EachOfTheTwelveLinesIsCompleteOnlyWithAllFiveCells) {
  for (int line = 0; line < BingoBoard::LINES; ++line) {
    SCOPED_TRACE("line " + std::to_string(line));
    BingoBoard::Grid grid = Ordered();
    BingoBoard board(grid);
    std::vector<Cell> cells = LineCells(line);
    // 0 and 26 lie just outside the card's numbers 1 to 25, and marking them must change nothing.
    board.MarkNumber(0);
    board.MarkNumber(26);
    for (size_t i = 0; i + 1 < cells.size(); ++i) board.MarkNumber(NumberAt(cells[i]));
    EXPECT_FALSE(board.IsBingo());
    EXPECT_FALSE(board.CheckNewBingo());
    board.MarkNumber(NumberAt(cells.back()));
    EXPECT_TRUE(board.IsBingo());
    EXPECT_TRUE(board.CheckNewBingo());
    // Counting uses the line up: the next CheckNewBingo is false although IsBingo stays true, and
    // marking one of its numbers again does not bring it back.
    EXPECT_EQ(Counted(board), std::vector<int>{line});
    EXPECT_FALSE(board.CheckNewBingo());
    EXPECT_TRUE(board.IsBingo());
    board.MarkNumber(NumberAt(cells.front()));
    EXPECT_FALSE(board.CheckNewBingo());
  }
}

TEST(BingoBoard, LinesCompletedTogetherAreCountedOnePerCallInOrder) {
  struct Case {
    const char* name;
    std::vector<int> lines;  // completed together by marking `last` after the rest
    Cell last;
    std::vector<int> order;
  } cases[] = {
      {"row 1 and column 3", {1, 8}, {1, 3}, {1, 8}},
      {"both diagonals through the centre", {10, 11}, {2, 2}, {10, 11}},
      {"column 0 before the anti-diagonal", {11, 5}, {4, 0}, {5, 11}},
      {"row 2, column 2 and both diagonals", {11, 10, 7, 2}, {2, 2}, {2, 7, 10, 11}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BingoBoard::Grid grid = Ordered();
    BingoBoard board(grid);
    // Leaves out the one cell that all the lines share, so none of them is complete until it is
    // marked. For row 1 and column 3 that cell is (1, 3), which holds 9.
    for (int line : c.lines)
      for (Cell cell : LineCells(line))
        if (cell.row != c.last.row || cell.column != c.last.column) board.MarkNumber(NumberAt(cell));
    EXPECT_FALSE(board.IsBingo());
    board.MarkNumber(NumberAt(c.last));
    std::vector<int> expected;
    for (int line : c.order) {
      EXPECT_TRUE(board.CheckNewBingo());
      expected.push_back(line);
      std::vector<int> sorted = expected;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(Counted(board), sorted);
    }
    EXPECT_FALSE(board.CheckNewBingo());
  }
}

TEST(BingoBoard, AFullCardCountsTwelveLinesInOrderThenNoMore) {
  BingoBoard::Grid grid = Ordered();
  BingoBoard board(grid);
  for (int n = 1; n <= 25; ++n) board.MarkNumber(n);
  for (int line = 0; line < BingoBoard::LINES; ++line) {
    ASSERT_TRUE(board.CheckNewBingo()) << "call " << line + 1;
    EXPECT_TRUE(board.IsCounted(line));
    if (line + 1 < BingoBoard::LINES) {
      EXPECT_FALSE(board.IsCounted(line + 1));
    }
  }
  EXPECT_FALSE(board.CheckNewBingo());
  EXPECT_TRUE(board.IsBingo());
}

TEST(BingoBoard, ANumberHeldTwiceMarksBothCells) {
  BingoBoard::Grid grid = Ordered();
  // Row 3 now holds 7 in all its cells, besides the 7 already at (1, 1), so one mark completes the
  // row and no other line.
  for (int c = 0; c < 5; ++c) grid[3][c] = 7;
  BingoBoard board(grid);
  board.MarkNumber(7);
  EXPECT_TRUE(board.CheckNewBingo());
  EXPECT_EQ(Counted(board), std::vector<int>{3});
}

}  // namespace
