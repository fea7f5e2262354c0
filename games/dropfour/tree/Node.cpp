#include "games/dropfour/tree/Node.h"

#include <cmath>

#include "games/dropfour/Field.h"
#include "games/dropfour/Random.h"

namespace DropFour {

Node* Node::Children::Find(int column) const {
  for (Node* child = first; child; child = child->nextSibling)
    if (child->column == column) return child;
  return nullptr;
}

void NodePool::Reserve(size_t capacity) {
  if (capacity == 0) return;
  blocks.emplace_back().reserve(capacity);
}

std::vector<char>& NodePool::ColumnMarks(int columns) {
  if (static_cast<int>(columnMarks.size()) < columns) columnMarks.resize(static_cast<size_t>(columns), 0);
  return columnMarks;
}

Node* NodePool::New(bool isPlayerTurn, Node* parent) {
  if (blocks.empty() || blocks.back().size() == blocks.back().capacity()) Reserve(GROWTH);
  Node& node = blocks.back().emplace_back(isPlayerTurn, parent);
  node.pool = this;
  return &node;
}

void Node::addChild(Node* node, int line) {
  node->column = line;
  node->nextSibling = nullptr;
  (children.last ? children.last->nextSibling : children.first) = node;
  children.last = node;
  ++children.count;
}

Node* Node::SelectNodeToExpand(int nbSimulation, Field& f) {
  // Every depth compares children by the root's play count, so its
  // logarithm is taken once for the whole walk.
  double logOfSimulations = std::log(static_cast<double>(nbSimulation));
  Node* current = this;
  for (;;) {
    // A node is expanded only where the game goes on, and every walk that
    // reaches it brings the field to the same position, so a node with
    // children is never final; one without is returned either way.
    if (current->getChildrenNumber() == 0) return current;
    if (current->getChildrenNumber() != f.PossibleDropCount()) return current;
    Node* best = current->BestChild(logOfSimulations);
    if (!best) return current;
    f.DropInColumn(best->column);
    f.SwitchSide();
    current = best;
  }
}

Node* Node::selectBestChild(int nbSimulation) { return BestChild(std::log(static_cast<double>(nbSimulation))); }

Node* Node::BestChild(double logOfSimulations) const {
  // Children are scored a batch at a time, a short batch padded with a
  // harmless count, so that the divisions and square roots of a batch run
  // side by side in vector registers.
  constexpr int BATCH = 4;
  Node* best = nullptr;
  double bestValue = -1;
  for (Node* child = children.first; child;) {
    Node* batch[BATCH];
    double ratios[BATCH] = {};
    double plays[BATCH] = {1, 1, 1, 1};
    int n = 0;
    for (; child && n < BATCH; child = child->nextSibling, ++n) {
      batch[n] = child;
      ratios[n] = child->winRatio;
      plays[n] = child->plays;
    }
    double value[BATCH];
    for (int i = 0; i < BATCH; ++i)
      value[i] = ratios[i] + std::sqrt((logOfSimulations + logOfSimulations) / plays[i]);
    for (int i = 0; i < n; ++i) {
      if (value[i] > bestValue) {
        bestValue = value[i];
        best = batch[i];
      }
    }
  }
  return best;
}

Node* Node::Expand(Field& f, Random& r) {
  if (!f.ContainsEmptyCell() || f.CheckForVictory()) return this;
  int untried = f.PossibleDropCount() - getChildrenNumber();
  if (untried <= 0) return this;
  // The index-th possible drop, in ascending columns, that has no child yet.
  std::vector<char>& tried = pool->ColumnMarks(f.NumColumns());
  for (Node* c = children.first; c; c = c->nextSibling) tried[c->column] = 1;
  int index = r.Below(untried);
  int line = -1;
  for (int c = 0; c < f.NumColumns() && line < 0; ++c)
    if (!tried[c] && f.IsColumnOpen(c) && index-- == 0) line = c;
  for (Node* c = children.first; c; c = c->nextSibling) tried[c->column] = 0;
  if (line < 0) return this;
  Node* child = pool->New(f.IsPlayersTurn(), this);
  addChild(child, line);
  f.DropInColumn(line);
  f.SwitchSide();
  return child;
}

bool Node::Simulate(Field& f, Random& r) {
  if (f.CheckForVictory()) return !f.IsPlayersTurn();
  return f.PlayOut(r);
}

void Node::BackPropagate(bool playersVictory) {
  for (Node* node = this; node; node = node->parent) {
    ++node->plays;
    if (node->isPlayersTurn == playersVictory) ++node->wins;
    node->Recount();
  }
}

int Node::MostSelectedMove() const {
  int move = -1;
  double bestRatio = -1;
  for (Node* child = children.first; child; child = child->nextSibling) {
    double ratio = static_cast<double>(child->wins) / child->plays;
    if (ratio > bestRatio) {
      bestRatio = ratio;
      move = child->column;
    }
  }
  return move;
}

}  // namespace DropFour
