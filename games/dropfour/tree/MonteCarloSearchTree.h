#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ThreadPool.h"
#include "games/dropfour/Field.h"
#include "games/dropfour/tree/Node.h"

namespace DropFour {

// One tree of a search: grown from the match's field by its own work item
// on the thread pool, then read by the merge once its event is set.
class alignas(64) MonteCarloSearchTree {
 public:
  MonteCarloSearchTree(const Field& field, Engine::DoneSignal& _doneEvent, int _nbIteration)
      : currentStateField(field), nbIteration(_nbIteration), doneEvent(_doneEvent) {}

  // The position to search from, shared by all trees of a search and never
  // changed by it.
  const Field& currentStateField;
  // The tree's working copy, made afresh for every iteration.
  std::optional<Field> simulatedStateField;
  int nbIteration;
  // Set by the work item as its last step.
  Engine::DoneSignal& doneEvent;
  // Made by the work item; none if growing the tree failed.
  Node* rootNode = nullptr;
  NodePool nodes;
  // The generator's seed; without one the work item draws a fresh seed, so
  // that the trees of a search differ. A seeded tree grows the same every
  // time.
  std::optional<std::uint64_t> seed;

  // Adds up the first moves of the trees, each tree's in ascending columns,
  // and returns the column with the best summed win ratio, or −1.
  static int MergedMove(const std::vector<MonteCarloSearchTree*>& trees);
};

}  // namespace DropFour
