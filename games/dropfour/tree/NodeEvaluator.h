#pragma once

#include <cmath>

namespace DropFour {

class Node;

// The exploration constant and a node score of the search's classic form.
// The search itself scores children by its own selection value, whose
// factor 2 under the root equals an exploration constant of √2.
class NodeEvaluator {
 public:
  static inline const double explorationParameter = std::sqrt(2.0);

  static double Evaluate(const Node&) { return 0.0; }
};

}  // namespace DropFour
