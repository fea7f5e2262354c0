// The line rule that decides small boards and the large board alike.
#include <gtest/gtest.h>

#include <string>

#include "games/tictactoe/BlockPosition.h"

namespace {

using TicTacToe::BlockStatus;
using TicTacToe::HasLine;
using TicTacToe::PLACES;

constexpr BlockStatus X = BlockStatus::X;
constexpr BlockStatus O = BlockStatus::O;
constexpr BlockStatus N = BlockStatus::None;

using Places = std::array<BlockStatus, PLACES>;

// Places as a picture in reading order: 'X', 'O', anything else empty.
Places Read(const std::string& rows) {
  Places places{};
  for (int i = 0; i < PLACES; ++i) places[i] = rows[i] == 'X' ? X : rows[i] == 'O' ? O : N;
  return places;
}

TEST(TicTacToeLineRule, EachOfTheEightTriplesIsALine) {
  const char* lines[] = {"XXX......", "...XXX...", "......XXX", "X..X..X..",
                         ".X..X..X.", "..X..X..X", "X...X...X", "..X.X.X.."};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    Places places = Read(line);
    EXPECT_TRUE(HasLine(places, X));
    EXPECT_FALSE(HasLine(places, O));
    // The same triple in the other symbol, with the first one's cells elsewhere.
    for (auto& p : places) p = p == X ? O : N;
    EXPECT_TRUE(HasLine(places, O));
    EXPECT_FALSE(HasLine(places, X));
  }
}

TEST(TicTacToeLineRule, ThreeThatAreNoTripleOrAreMixedAreNoLine) {
  const char* boards[] = {
      "XX.....X.",  // bent row
      "X...X..X.",  // broken diagonal
      ".X.X.X...",  // a triangle
      "XXO......",  // a row the other symbol closes
      "X..O..X..",  // a column the other symbol breaks
      "XOXXOOOXX",  // a full board without any line
      ".........",
  };
  for (const char* board : boards) {
    SCOPED_TRACE(board);
    EXPECT_FALSE(HasLine(Read(board), X));
  }
  EXPECT_FALSE(HasLine(Read("XOXXOOOXX"), O));
}

}  // namespace
