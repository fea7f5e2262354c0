#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "games/dropfour/Field.h"
#include "games/dropfour/tree/Node.h"

namespace DropFour {

// One tree of a search: grown from the match's field by its own work item,
// then read by the merge once the work item is done. Whoever runs the work
// item (the match, on its thread pool) also says when it is done.
class alignas(64) MonteCarloSearchTree {
 public:
  MonteCarloSearchTree(const Field& field, int _nbIteration) : currentStateField(field), nbIteration(_nbIteration) {}

  // The position to search from, shared by all trees of a search and never
  // changed by it.
  const Field& currentStateField;
  // The tree's working copy, made afresh for every iteration; the sizes
  // with a one-word Bitboard play their iterations on copies of that.
  std::optional<Field> simulatedStateField;
  int nbIteration;
  // Made by Grow; none before, or if growing the tree failed.
  Node* rootNode = nullptr;
  NodePool nodes;
  // The generator's seed; without one Grow draws a fresh seed, so that the
  // trees of a search differ. A seeded tree grows the same every time.
  std::optional<std::uint64_t> seed;

  // Makes the root and runs nbIteration iterations: select, expand, play
  // out, count back up. Throws what running out of memory throws.
  void Grow();

  // Adds up the first moves of the trees, each tree's in ascending columns,
  // and returns the column with the best summed win ratio, or −1.
  static int MergedMove(const std::vector<MonteCarloSearchTree*>& trees);
};

}  // namespace DropFour
