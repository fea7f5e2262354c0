#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "games/computer/Strength.h"
#include "games/dropfour/Field.h"
#include "games/dropfour/tree/MonteCarloSearchTree.h"

namespace DropFour {

using Computer::Budget;
using Computer::Strength;

/// The computer opponent of the drop game, over the search of tree/: given
/// the field with the computer to move, the column it drops into. Pure and
/// single-threaded; whoever calls it may grow the trees of a Search on
/// threads of their own.
class ComputerPlayer {
 public:
  /// Easy a few hundred iterations, Normal the match's defaults (two trees
  /// of a thousand), Hard eight trees sized to about 150 ms on eight
  /// threads of the development machine (docs/computer.md).
  static Budget BudgetFor(Strength strength);
  /// Each of Hard's eight trees.
  static constexpr int HARD_ITERATIONS = 120000;

  /// The trees of one choice and the field they grow from. The search counts
  /// a field that fills without a line as a win of the local player's side;
  /// the trees grow on a copy where the side to move is the opponent's side,
  /// so that a draw counts against the computer and it plays for the win.
  class Search {
   public:
    Search(const Field& field, Budget budget, std::uint64_t seed);
    Search(const Search&) = delete;
    Search& operator=(const Search&) = delete;

    /// The trees, to grow each once (in any order, on any thread).
    const std::vector<std::unique_ptr<MonteCarloSearchTree>>& Trees() const { return trees; }
    /// The column of the grown trees, or −1 when no column is open.
    int Column() const;

   private:
    Field mine;
    std::vector<std::unique_ptr<MonteCarloSearchTree>> trees;
  };

  /// Grows the trees one after the other and returns the column, or −1 when
  /// the field has no open column. The same seed chooses the same column.
  static int ChooseColumn(const Field& field, Budget budget, std::uint64_t seed);
};

}  // namespace DropFour
