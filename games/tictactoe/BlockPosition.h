#pragma once

#include <array>

#include "games/tictactoe/BlockStatus.h"

namespace TicTacToe {

/// The nine places of a three-by-three board, in reading order: the cells of
/// a small board, and the small boards of the large one.
enum class BlockPosition {
  TopLeft = 0,
  Top = 1,
  TopRight = 2,
  Left = 3,
  Center = 4,
  Right = 5,
  BottomLeft = 6,
  Bottom = 7,
  BottomRight = 8,
};

inline constexpr int PLACES = 9;

/// The eight lines of a three-by-three board, in the order they are tried:
/// rows, columns, then the two diagonals.
inline constexpr std::array<std::array<int, 3>, 8> LINES{
    {{0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {0, 3, 6}, {1, 4, 7}, {2, 5, 8}, {0, 4, 8}, {2, 4, 6}}};

/// True when `symbol` holds all three places of at least one line.
inline constexpr bool HasLine(const std::array<BlockStatus, PLACES>& places, BlockStatus symbol) {
  for (const auto& line : LINES)
    if (places[line[0]] == symbol && places[line[1]] == symbol && places[line[2]] == symbol) return true;
  return false;
}

}  // namespace TicTacToe
