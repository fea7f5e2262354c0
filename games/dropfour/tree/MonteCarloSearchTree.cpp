#include "games/dropfour/tree/MonteCarloSearchTree.h"

#include <algorithm>

namespace DropFour {

int MonteCarloSearchTree::MergedMove(const std::vector<MonteCarloSearchTree*>& trees) {
  if (trees.empty()) return -1;
  // Every first move of every tree is a column of the shared field: the
  // merged root and a block of that many children.
  int columns = trees.front()->currentStateField.NumColumns();
  NodePool pool(static_cast<size_t>(std::max(columns, 1)) + 1);
  Node* merged = pool.New(false, nullptr);
  std::vector<std::pair<Node*, int>> firstMoves;
  for (const MonteCarloSearchTree* tree : trees) {
    if (!tree->rootNode) continue;
    firstMoves.assign(tree->rootNode->children.begin(), tree->rootNode->children.end());
    std::sort(firstMoves.begin(), firstMoves.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    for (const auto& [node, column] : firstMoves) {
      if (Node* sum = merged->children.Find(column)) {
        sum->SetWins(sum->Wins() + node->Wins());
        sum->SetPlays(sum->Plays() + node->Plays());
      } else {
        Node* copy = merged->addChild(column, false, columns);
        copy->SetWins(node->Wins());
        copy->SetPlays(node->Plays());
      }
    }
  }
  return merged->MostSelectedMove();
}

}  // namespace DropFour
