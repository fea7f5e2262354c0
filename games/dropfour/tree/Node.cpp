#include "games/dropfour/tree/Node.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>

#if defined(__linux__)
#include <sys/mman.h>
#endif


#include "games/dropfour/Field.h"
#include "games/dropfour/Random.h"
#include "games/dropfour/tree/Estimate.h"
#include "games/dropfour/tree/Family.h"
#include "games/dropfour/tree/Iteration.h"
#include "games/dropfour/tree/Selection.h"

namespace DropFour {

const std::array<double, TABULATED> LOGARITHMS = [] {
  std::array<double, TABULATED> logs{};
  for (int n = 0; n < TABULATED; ++n) logs[n] = std::log(static_cast<double>(n));
  return logs;
}();
const std::array<float, TABULATED> INVERSE_ROOTS = [] {
  std::array<float, TABULATED> roots{};
  for (int n = 1; n < TABULATED; ++n) roots[n] = static_cast<float>(1.0 / std::sqrt(static_cast<double>(n)));
  return roots;
}();

static_assert(std::is_trivially_destructible_v<Node> && std::is_trivially_destructible_v<Family>,
              "pools hand out raw storage and never run destructors");

namespace {

// Brings the estimates of the child at `slot` up to its counts.
void Recount(Family& family, int slot) {
  Estimate(family.Wins()[slot], family.Plays()[slot], family.Ratios()[slot], family.Roots()[slot]);
}

}  // namespace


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
void Node::SetWins(int value) {
  in->Wins()[Slot()] = value;
  Recount(*in, Slot());
}
int Node::Plays() const { return in->Plays()[Slot()]; }
void Node::SetPlays(int value) {
  in->Plays()[Slot()] = value;
  Recount(*in, Slot());
}
int Node::getChildAction(const Node* node) const { return node->in->Columns()[node->Slot()]; }

void NodePool::Reserve(size_t bytes) {
  if (bytes == 0) return;
  // A block of several large pages comes on large pages where the system
  // hands them out on request: a deep walk through a large tree then misses
  // in the address translation caches far less often.
  const bool large = bytes >= 2 * LARGE_PAGE;
  bytes = large ? (bytes + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1) : (bytes + 63) & ~size_t{63};
  Chunk& chunk = chunks.emplace_back();
  chunk.storage = {static_cast<std::byte*>(::operator new(bytes, std::align_val_t{large ? LARGE_PAGE : LINE})),
                   Chunk::Free{large ? LARGE_PAGE : LINE}};
  chunk.capacity = bytes;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (large) madvise(chunk.storage.get(), bytes, MADV_HUGEPAGE);
#endif
}

size_t NodePool::FamilyBytes(int siblings) {
  int capacity = std::max(siblings, 1);
  return Family::Bytes(Family::LanesFor(capacity), capacity);
}

Family* NodePool::NewFamily(int siblings, bool isPlayerTurn, Family* parent, int slot) {
  if (siblings > 0xFFFF) throw std::length_error("Drop4: more possible drops than a family holds");
  int capacity = std::max(siblings, 1);
  int lanes = Family::LanesFor(capacity);
  // A family of fixed lanes has a Node object in every lane, those past
  // its capacity without children, so that a walk may read them all.
  int objects = capacity;
  if (capacity <= fixedLanes) lanes = objects = fixedLanes;
  size_t bytes = Family::Bytes(lanes, objects);
  // A family that does not fit starts a chunk as large as the last one, so
  // that a pool reserved for a tree grows by that size.
  if (chunks.empty() || chunks.back().capacity - chunks.back().used < bytes)
    Reserve(std::max({bytes, GROWTH, chunks.empty() ? size_t{0} : chunks.back().capacity}));
  Chunk& chunk = chunks.back();
  std::byte* at = chunk.storage.get() + chunk.used;
  chunk.used += bytes;
  // The next family of this size goes right after this one: its lines are
  // fetched now, so that making it does not wait for memory.
  if (chunk.capacity - chunk.used >= bytes)
    for (size_t line = 0; line < bytes; line += 64) __builtin_prefetch(at + bytes + line, 1);
  std::memset(at, 0, Family::NodesAt(lanes));
  auto* family = new (at) Family{parent,
                                 this,
                                 static_cast<std::uint16_t>(slot),
                                 0,
                                 static_cast<std::uint16_t>(capacity),
                                 isPlayerTurn,
                                 static_cast<std::uint8_t>(std::countr_zero(static_cast<unsigned>(lanes)))};
  // Lanes without a child yet, and past the last, stay below every child.
  std::fill_n(family->Ratios(), lanes, -1.0f);
  for (int i = capacity; i < objects; ++i) new (family->Nodes() + i) Node();
  return family;
}

size_t NodePool::Bytes() const {
  size_t bytes = 0;
  for (const Chunk& chunk : chunks) bytes += chunk.used;
  return bytes;
}

Node* NodePool::New(bool isPlayerTurn) {
  Family* family = NewFamily(1, isPlayerTurn, nullptr, 0);
  family->count = 1;
  Recount(*family, 0);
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
  // A new child has no playouts (its family was made with counts of 0),
  // whose estimates send selection to the exact scores.
  family.Ratios()[slot] = std::numeric_limits<float>::quiet_NaN();
  family.Roots()[slot] = 0.0f;
  Node* child = new (family.Nodes() + slot) Node();
  child->in = &family;
  return child;
}

Node* Node::SelectNodeToExpand(int nbSimulation, Field& f) { return SelectOn(nbSimulation, f); }
Node* Node::Expand(Field& f, Random& r) { return ExpandOn(f, r); }
bool Node::Simulate(Field& f, Random& r) { return SimulateOn(f, r); }
Node* Node::selectBestChild(int nbSimulation) { return BestChild(LogOf(nbSimulation)); }

void Node::BackPropagate(bool playersVictory) { BackPropagateOn(playersVictory); }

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
