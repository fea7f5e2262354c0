#include "games/dropfour/tree/Node.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "games/dropfour/Field.h"
#include "games/dropfour/Random.h"

namespace DropFour {

static_assert(std::is_trivially_destructible_v<Node>, "pools hand out raw storage and never run destructors");

namespace {

// The selection value of a child in double precision, as the search defines it.
double SelectionValue(int wins, int plays, double logOfSimulations) {
  return static_cast<double>(wins) / plays + std::sqrt((logOfSimulations + logOfSimulations) / plays);
}

// 1 / √n in single precision and ln n, from tables for the small counts
// that most nodes and searches have; the tables hold the very values the
// functions return.
constexpr int TABULATED = 4096;
const std::array<float, TABULATED> INVERSE_ROOTS = [] {
  std::array<float, TABULATED> roots{};
  for (int n = 1; n < TABULATED; ++n) roots[n] = static_cast<float>(1.0 / std::sqrt(static_cast<double>(n)));
  return roots;
}();
const std::array<double, TABULATED> LOGARITHMS = [] {
  std::array<double, TABULATED> logs{};
  for (int n = 0; n < TABULATED; ++n) logs[n] = std::log(static_cast<double>(n));
  return logs;
}();

float InverseRoot(int n) {
  if (n >= 1 && n < TABULATED) return INVERSE_ROOTS[n];
  return static_cast<float>(1.0 / std::sqrt(static_cast<double>(n)));
}

double Log(int n) {
  if (n >= 0 && n < TABULATED) return LOGARITHMS[n];
  return std::log(static_cast<double>(n));
}

}  // namespace

Node* Node::Children::Find(int column) const {
  for (int i = 0; i < count; ++i)
    if (first[i].column == column) return first + i;
  return nullptr;
}

void NodePool::Reserve(size_t capacity) {
  if (capacity == 0) return;
  Chunk& chunk = chunks.emplace_back();
  chunk.storage.reset(static_cast<Node*>(::operator new(capacity * sizeof(Node), std::align_val_t{alignof(Node)})));
  chunk.capacity = capacity;
}

Node* NodePool::Block(int count) {
  auto n = static_cast<size_t>(std::max(count, 1));
  // A block that does not fit starts a chunk as large as the last one, so
  // that a pool reserved for a tree grows by that size.
  if (chunks.empty() || chunks.back().capacity - chunks.back().used < n)
    Reserve(std::max({n, GROWTH, chunks.empty() ? size_t{0} : chunks.back().capacity}));
  Chunk& chunk = chunks.back();
  Node* block = chunk.storage.get() + chunk.used;
  chunk.used += n;
  return block;
}

size_t NodePool::Slots() const {
  size_t slots = 0;
  for (const Chunk& chunk : chunks) slots += chunk.used;
  return slots;
}

Node* NodePool::New(bool isPlayerTurn, Node* parent) { return new (Block(1)) Node(isPlayerTurn, parent, this); }

Node* Node::addChild(int line, bool isPlayerTurn, int siblings) {
  if (!children.first) {
    children.first = pool->Block(siblings);
    children.capacity = std::max(siblings, 1);
  }
  if (children.count >= children.capacity) throw std::length_error("Drop4: more children than possible drops");
  Node* child = new (children.first + children.count) Node(isPlayerTurn, this, pool);
  child->column = line;
  ++children.count;
  if (line >= 0 && line < 64) triedColumns |= std::uint64_t{1} << line;
  return child;
}

Node* Node::SelectNodeToExpand(int nbSimulation, Field& f) {
  // Every depth compares children by the root's play count, so its
  // logarithm is taken once for the whole walk.
  double logOfSimulations = Log(nbSimulation);
  Node* current = this;
  for (;;) {
    // A node is expanded only where the game goes on, and every walk that
    // reaches it brings the field to the same position, so a node with
    // children is never final; one without is returned either way.
    if (current->getChildrenNumber() != f.PossibleDropCount()) return current;
    Node* best = current->BestChild(logOfSimulations);
    if (!best) return current;
    f.DropInColumn(best->column);
    f.SwitchSide();
    current = best;
  }
}

Node* Node::selectBestChild(int nbSimulation) { return BestChild(Log(nbSimulation)); }


void Node::Recount() {
  // Counts outside the bound of the estimates make them NaN, which sends
  // selection to the exact scores.
  bool usual = plays >= 1 && wins >= 0 && wins <= plays;
  ratioEstimate = usual ? static_cast<float>(static_cast<double>(wins) / plays) : std::numeric_limits<float>::quiet_NaN();
  inverseRootEstimate = InverseRoot(plays);
}

Node* Node::BestChild(double logOfSimulations) const {
  // Most walks have one clear best child. Values are first estimated in
  // single precision from the estimates each node keeps, as ratio +
  // √(2 ln N) · (1 / √plays); only the children that come within the error
  // of the estimates of the greatest one are then scored in double
  // precision, in order, which makes the same choice, ties included, as
  // scoring them all.
  //
  // The error bound: with ratios in [0, 1], plays of at least 1 and a
  // logarithm of an int (at most 21.5), the square root is at most 6.6,
  // and an estimate is off by at most 45 units of 2^-24 (2.7e-6) from the
  // double value. A child whose estimate is more than twice that below the
  // greatest estimate is strictly below the greatest value.
  constexpr int MOST = 16;
  constexpr float MARGIN = 1e-5f;
  constexpr int LANES = 4;
  const int n = children.count;
  const Node* child = children.first;
  if (n == 0) return nullptr;
  if (n > MOST || !(logOfSimulations >= 0 && logOfSimulations <= 22)) return BestChildExactly(logOfSimulations);
  const auto rootOfTwoLogs = static_cast<float>(std::sqrt(logOfSimulations + logOfSimulations));
  float estimates[MOST];
  bool usual = true;
  float greatest = -1;
  for (int at = 0; at < n; at += LANES) {
    // A batch of four, a short one padded with a child of estimate 0.
    float ratios[LANES];
    float roots[LANES];
    for (int i = 0; i < LANES; ++i) {
      bool used = at + i < n;
      ratios[i] = used ? child[at + i].ratioEstimate : 0.0f;
      roots[i] = used ? child[at + i].inverseRootEstimate : 0.0f;
    }
    for (int i = 0; i < LANES; ++i) {
      float estimate = ratios[i] + rootOfTwoLogs * roots[i];
      estimates[at + i] = estimate;
      // A NaN estimate marks counts outside the bound: scored exactly.
      usual &= estimate == estimate;
      greatest = std::max(greatest, estimate);
    }
  }
  if (!usual) return BestChildExactly(logOfSimulations);
  // The close children as bits, found without a branch per child.
  std::uint32_t close = 0;
  for (int i = 0; i < n; ++i) close |= static_cast<std::uint32_t>(estimates[i] >= greatest - MARGIN) << i;
  Node* best = children.first + std::countr_zero(close);
  close &= close - 1;
  if (close == 0) return best;
  double bestValue = SelectionValue(best->wins, best->plays, logOfSimulations);
  for (; close != 0; close &= close - 1) {
    Node* candidate = children.first + std::countr_zero(close);
    // Equal counts score equally, and the earlier child stays.
    if (candidate->wins == best->wins && candidate->plays == best->plays) continue;
    double value = SelectionValue(candidate->wins, candidate->plays, logOfSimulations);
    if (value > bestValue) {
      bestValue = value;
      best = candidate;
    }
  }
  return best;
}

Node* Node::BestChildExactly(double logOfSimulations) const {
  Node* best = nullptr;
  double bestValue = -1;
  for (Node* child = children.first; child != children.first + children.count; ++child) {
    double value = SelectionValue(child->wins, child->plays, logOfSimulations);
    if (value > bestValue) {
      bestValue = value;
      best = child;
    }
  }
  return best;
}

Node* Node::Expand(Field& f, Random& r) {
  if (!f.ContainsEmptyCell() || f.CheckForVictory()) return this;
  int untried = f.PossibleDropCount() - getChildrenNumber();
  if (untried <= 0) return this;
  // The index-th possible drop, in ascending columns, that has no child yet.
  int index = r.Below(untried);
  int line = -1;
  for (int column : f.OpenColumns())
    if (!HasChildUnder(column) && index-- == 0) {
      line = column;
      break;
    }
  if (line < 0) return this;
  Node* child = addChild(line, f.IsPlayersTurn(), f.PossibleDropCount());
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
  for (auto [child, column] : children) {
    double ratio = static_cast<double>(child->wins) / child->plays;
    if (ratio > bestRatio) {
      bestRatio = ratio;
      move = child->column;
    }
  }
  return move;
}

}  // namespace DropFour
