#include "games/dropfour/tree/Node.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "games/dropfour/Field.h"
#include "games/dropfour/Random.h"
#include "games/dropfour/tree/Family.h"
#include "games/dropfour/tree/Iteration.h"

namespace DropFour {

static_assert(std::is_trivially_destructible_v<Node> && std::is_trivially_destructible_v<Family>,
              "pools hand out raw storage and never run destructors");

namespace {

// The selection value of a child in double precision, as the search defines it.
double SelectionValue(int wins, int plays, double logOfSimulations) {
  return static_cast<double>(wins) / plays + std::sqrt((logOfSimulations + logOfSimulations) / plays);
}

// ln n for the small counts that most searches have, from a table of the
// very values the function returns.
constexpr int TABULATED = 4096;
const std::array<double, TABULATED> LOGARITHMS = [] {
  std::array<double, TABULATED> logs{};
  for (int n = 0; n < TABULATED; ++n) logs[n] = std::log(static_cast<double>(n));
  return logs;
}();

}  // namespace

double Node::LogOf(int n) {
  if (n >= 0 && n < TABULATED) return LOGARITHMS[n];
  return std::log(static_cast<double>(n));
}

Node::Children::Iterator::value_type Node::Children::Iterator::operator*() const {
  return {family->Nodes() + slot, family->Columns()[slot]};
}

int Node::Children::size() const { return family ? family->count : 0; }

Node* Node::Children::Find(int column) const {
  for (int i = 0; i < size(); ++i)
    if (family->Columns()[i] == column) return family->Nodes() + i;
  return nullptr;
}

int Node::Slot() const { return static_cast<int>(this - in->Nodes()); }
int Node::Wins() const { return in->Wins()[Slot()]; }
void Node::SetWins(int value) { in->Wins()[Slot()] = value; }
int Node::Plays() const { return in->Plays()[Slot()]; }
void Node::SetPlays(int value) { in->Plays()[Slot()] = value; }
int Node::getChildAction(const Node* node) const { return node->in->Columns()[node->Slot()]; }

void NodePool::Reserve(size_t bytes) {
  if (bytes == 0) return;
  bytes = (bytes + 63) & ~size_t{63};
  Chunk& chunk = chunks.emplace_back();
  chunk.storage.reset(static_cast<std::byte*>(::operator new(bytes, std::align_val_t{64})));
  chunk.capacity = bytes;
}

size_t NodePool::FamilyBytes(int siblings) { return Family::Bytes(std::max(siblings, 1)); }

Family* NodePool::NewFamily(int siblings, bool isPlayerTurn, Family* parent, int slot) {
  if (siblings > 0xFFFF) throw std::length_error("Drop4: more possible drops than a family holds");
  int capacity = std::max(siblings, 1);
  size_t bytes = Family::Bytes(capacity);
  // A family that does not fit starts a chunk as large as the last one, so
  // that a pool reserved for a tree grows by that size.
  if (chunks.empty() || chunks.back().capacity - chunks.back().used < bytes)
    Reserve(std::max({bytes, GROWTH, chunks.empty() ? size_t{0} : chunks.back().capacity}));
  Chunk& chunk = chunks.back();
  std::byte* at = chunk.storage.get() + chunk.used;
  chunk.used += bytes;
  std::memset(at, 0, Family::NodesAt(capacity));
  return new (at) Family{parent, this, static_cast<std::uint16_t>(slot), 0, static_cast<std::uint16_t>(capacity),
                         isPlayerTurn};
}

size_t NodePool::Bytes() const {
  size_t bytes = 0;
  for (const Chunk& chunk : chunks) bytes += chunk.used;
  return bytes;
}

Node* NodePool::New(bool isPlayerTurn) {
  Family* family = NewFamily(1, isPlayerTurn, nullptr, 0);
  family->count = 1;
  Node* root = new (family->Nodes()) Node();
  root->in = family;
  return root;
}

Node* Node::addChild(int line, bool isPlayerTurn, int siblings) {
  if (line < 0 || line > 0xFFFF) throw std::out_of_range("Drop4: a column out of range");
  if (!children.family) children.family = in->pool->NewFamily(siblings, isPlayerTurn, in, Slot());
  Family& family = *children.family;
  if (family.count >= family.capacity) throw std::length_error("Drop4: more children than possible drops");
  if (family.isPlayersTurn != isPlayerTurn) throw std::invalid_argument("Drop4: siblings made by both sides");
  int slot = family.count++;
  family.Columns()[slot] = static_cast<std::uint16_t>(line);
  Node* child = new (family.Nodes() + slot) Node();
  child->in = &family;
  return child;
}

Node* Node::SelectNodeToExpand(int nbSimulation, Field& f) { return SelectOn(nbSimulation, f); }
Node* Node::Expand(Field& f, Random& r) { return ExpandOn(f, r); }
bool Node::Simulate(Field& f, Random& r) { return SimulateOn(f, r); }
Node* Node::selectBestChild(int nbSimulation) { return BestChild(LogOf(nbSimulation)); }

Node* Node::BestChild(double logOfSimulations) const {
  // Most walks have one clear best child. Values are first estimated in
  // single precision from the counts, as (wins + √(2 ln N) · √plays) / plays,
  // four children at a time; only the children that come within the error
  // of the estimates of the greatest one are then scored in double
  // precision, in order, which makes the same choice, ties included, as
  // scoring them all.
  //
  // The error bound: with counts below 2^24 (exact in single precision),
  // 0 ≤ wins ≤ plays and a logarithm of an int (at most 21.5), the root
  // term is at most 6.6 and the value at most 7.6; five roundings of 2^-24
  // each leave an estimate within 2.2e-6 of the double value. A child whose
  // estimate is more than twice that below the greatest estimate is
  // strictly below the greatest value.
  constexpr int MOST = 16;
  constexpr float MARGIN = 1e-5f;
  constexpr std::int32_t EXACT_BELOW = 1 << 24;
  const Family* family = children.family;
  const int n = children.size();
  if (n == 0) return nullptr;
  if (n > MOST || !(logOfSimulations >= 0 && logOfSimulations <= 22)) return BestChildExactly(logOfSimulations);
  const std::int32_t* plays = family->Plays();
  const std::int32_t* wins = family->Wins();
  const auto rootOfTwoLogs = static_cast<float>(std::sqrt(logOfSimulations + logOfSimulations));
  // Four lanes at a time over the family's lanes; the unused lanes past the
  // last child hold 0, and their estimates are not looked at.
  const int lanes = (n + 3) & ~3;
  float estimates[MOST];
  for (int i = 0; i < lanes; ++i) {
    float count = static_cast<float>(plays[i]);
    estimates[i] = (static_cast<float>(wins[i]) + rootOfTwoLogs * std::sqrt(count)) / count;
  }
  bool usual = true;
  float greatest = -1;
  for (int i = 0; i < n; ++i) {
    usual &= (plays[i] >= 1) & (plays[i] < EXACT_BELOW) & (wins[i] >= 0) & (wins[i] <= plays[i]);
    greatest = std::max(greatest, estimates[i]);
  }
  // Counts outside those bounds go to the exact scores.
  if (!usual) return BestChildExactly(logOfSimulations);
  // The close children as bits, found without a branch per child.
  std::uint32_t close = 0;
  for (int i = 0; i < n; ++i) close |= static_cast<std::uint32_t>(estimates[i] >= greatest - MARGIN) << i;
  Node* nodes = family->Nodes();
  int best = std::countr_zero(close);
  close &= close - 1;
  if (close == 0) return nodes + best;
  double bestValue = SelectionValue(wins[best], plays[best], logOfSimulations);
  for (; close != 0; close &= close - 1) {
    int candidate = std::countr_zero(close);
    // Equal counts score equally, and the earlier child stays.
    if (wins[candidate] == wins[best] && plays[candidate] == plays[best]) continue;
    double value = SelectionValue(wins[candidate], plays[candidate], logOfSimulations);
    if (value > bestValue) {
      bestValue = value;
      best = candidate;
    }
  }
  return nodes + best;
}

Node* Node::BestChildExactly(double logOfSimulations) const {
  const Family* family = children.family;
  int best = -1;
  double bestValue = -1;
  for (int i = 0; i < children.size(); ++i) {
    double value = SelectionValue(family->Wins()[i], family->Plays()[i], logOfSimulations);
    if (value > bestValue) {
      bestValue = value;
      best = i;
    }
  }
  return best < 0 ? nullptr : family->Nodes() + best;
}

void Node::BackPropagate(bool playersVictory) {
  int slot = Slot();
  for (Family* family = in; family; slot = family->parentSlot, family = family->parent) {
    ++family->Plays()[slot];
    family->Wins()[slot] += family->isPlayersTurn == playersVictory;
  }
}

int Node::MostSelectedMove() const {
  int move = -1;
  double bestRatio = -1;
  for (int i = 0; i < children.size(); ++i) {
    double ratio = static_cast<double>(children.family->Wins()[i]) / children.family->Plays()[i];
    if (ratio > bestRatio) {
      bestRatio = ratio;
      move = children.family->Columns()[i];
    }
  }
  return move;
}

}  // namespace DropFour
