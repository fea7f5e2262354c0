#include "games/tictactoe/computer/ComputerPlayer.h"

#include <algorithm>

namespace TicTacToe {

Budget ComputerPlayer::BudgetFor(Strength strength) { return Computer::BudgetFor(strength, HARD_ITERATIONS); }

std::vector<SearchTree> ComputerPlayer::Plant(const UltimateBoard& board, BlockStatus symbol, Budget budget,
                                              std::uint64_t seed) {
  CompactBoard start = CompactBoard::From(board, symbol);
  std::vector<SearchTree> trees;
  // One iteration at least, so that a board with a free cell always gets a move.
  budget.trees = std::max(1, budget.trees);
  budget.iterations = std::max(1, budget.iterations);
  // Each tree's seed is a step of a SplitMix sequence apart, so that the
  // trees of one choice differ.
  for (int k = 0; k < budget.trees; ++k) trees.emplace_back(start, budget.iterations, seed + k * 0x9E3779B97F4A7C15ull);
  return trees;
}

std::optional<Move> ComputerPlayer::Chosen(const std::vector<SearchTree>& trees, BlockStatus symbol) {
  int move = SearchTree::MergedMove(trees);
  if (move < 0) return std::nullopt;
  return ToMove(move, symbol);
}

std::optional<Move> ComputerPlayer::ChooseMove(const UltimateBoard& board, BlockStatus symbol, Budget budget,
                                               std::uint64_t seed) {
  std::vector<SearchTree> trees = Plant(board, symbol, budget, seed);
  for (SearchTree& tree : trees) tree.Grow();
  return Chosen(trees, symbol);
}

Move ComputerPlayer::ToMove(int move, BlockStatus symbol) {
  return {static_cast<BlockPosition>(move / PLACES), move % PLACES + 1, symbol};
}

}  // namespace TicTacToe
