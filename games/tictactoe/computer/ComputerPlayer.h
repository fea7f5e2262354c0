#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "games/computer/Strength.h"
#include "games/tictactoe/UltimateBoard.h"
#include "games/tictactoe/computer/SearchTree.h"

namespace TicTacToe {

using Computer::Budget;
using Computer::Strength;

/// The computer opponent of ultimate tic-tac-toe: given the board model and
/// the side it plays, the move it makes. Pure and single-threaded; whoever
/// calls it may grow the trees of Plant on threads of their own.
class ComputerPlayer {
 public:
  /// Easy a few hundred iterations, Normal two trees of a thousand, Hard
  /// eight trees sized to about 150 ms on eight threads of the development
  /// machine (docs/computer.md).
  static Budget BudgetFor(Strength strength);
  /// Each of Hard's eight trees.
  static constexpr int HARD_ITERATIONS = 60000;

  /// The trees of one choice for `symbol` (X or O) to move on `board`,
  /// seeded from `seed`, not grown yet.
  static std::vector<SearchTree> Plant(const UltimateBoard& board, BlockStatus symbol, Budget budget,
                                       std::uint64_t seed);
  /// The move of grown trees for `symbol`, or none if there is no free cell.
  static std::optional<Move> Chosen(const std::vector<SearchTree>& trees, BlockStatus symbol);

  /// Plants, grows one tree after the other and chooses: a move that
  /// UltimateBoard::Play accepts for `symbol`, or none when the match has
  /// no free cell left. The same seed chooses the same move.
  static std::optional<Move> ChooseMove(const UltimateBoard& board, BlockStatus symbol, Budget budget,
                                        std::uint64_t seed);

  /// A move of the compact board (0 to 80) as the board model names it.
  static Move ToMove(int move, BlockStatus symbol);
};

}  // namespace TicTacToe
