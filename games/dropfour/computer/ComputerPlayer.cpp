#include "games/dropfour/computer/ComputerPlayer.h"

#include <algorithm>

namespace DropFour {
namespace {

// The field with the side to move as the opponent's side (Red), whatever
// side it is on the given field.
Field AsMover(const Field& field) {
  bool swap = field.IsPlayersTurn();
  std::vector<std::vector<int>> cells(field.NumColumns(), std::vector<int>(field.NumRows(), Field::Empty));
  for (int c = 0; c < field.NumColumns(); ++c)
    for (int r = 0; r < field.NumRows(); ++r) {
      int piece = field.Cell(c, r);
      cells[c][r] = swap && piece != Field::Empty ? Field::Blue + Field::Red - piece : piece;
    }
  return Field(field.NumRows(), field.NumColumns(), field.NumPiecesToWin(), field.AllowsDiagonals(), false,
               field.PiecesNumber(), cells);
}

}  // namespace

Budget ComputerPlayer::BudgetFor(Strength strength) { return Computer::BudgetFor(strength, HARD_ITERATIONS); }

ComputerPlayer::Search::Search(const Field& field, Budget budget, std::uint64_t seed) : mine(AsMover(field)) {
  // One iteration at least, so that a field with an open column always gets one.
  for (int k = 0; k < std::max(1, budget.trees); ++k) {
    trees.push_back(std::make_unique<MonteCarloSearchTree>(mine, std::max(1, budget.iterations)));
    trees.back()->seed = seed + k * 0x9E3779B97F4A7C15ull;
  }
}

int ComputerPlayer::Search::Column() const {
  std::vector<MonteCarloSearchTree*> grown;
  for (const auto& tree : trees) grown.push_back(tree.get());
  return MonteCarloSearchTree::MergedMove(grown);
}

int ComputerPlayer::ChooseColumn(const Field& field, Budget budget, std::uint64_t seed) {
  Search search(field, budget, seed);
  for (const auto& tree : search.Trees()) tree->Grow();
  return search.Column();
}

}  // namespace DropFour
