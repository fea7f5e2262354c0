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


int Node::Children::size() const { return Of() ? Of()->count : 0; }

Node* Node::Children::Find(int column) const {
  for (int i = 0; i < size(); ++i)
    if (Of()->Columns()[i] == column) return Of()->Nodes() + i;
  return nullptr;
}

int Node::Wins() const { return In()->Wins()[Slot()]; }
void Node::SetWins(int value) {
  In()->Wins()[Slot()] = value;
  Recount(*In(), Slot());
}
int Node::Plays() const { return In()->Plays()[Slot()]; }
void Node::SetPlays(int value) {
  In()->Plays()[Slot()] = value;
  Recount(*In(), Slot());
}
int Node::getChildAction(const Node* node) const { return node->In()->Columns()[node->Slot()]; }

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

size_t NodePool::FamilyBytes(int siblings) { return Family::Bytes(Family::LanesFor(std::max(siblings, 1))); }

Family* NodePool::NewFamily(int siblings, bool isPlayerTurn, Family* parent, int slot) {
  if (siblings > 0xFFFF) throw std::length_error("Drop4: more possible drops than a family holds");
  int capacity = std::max(siblings, 1);
  int lanes = Family::LanesFor(capacity);
  if (capacity <= fixedLanes) lanes = fixedLanes;
  size_t bytes = Family::Bytes(lanes);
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
  // A Node object keeps its family's address in 48 bits.
  if ((reinterpret_cast<std::uintptr_t>(at) & ~Node::Children::FAMILY_BITS) != 0)
    throw std::runtime_error("Drop4: a family's storage beyond the addresses a node keeps");
  std::memset(at, 0, bytes);
  auto* family = new (at) Family{parent,
                                 this,
                                 static_cast<std::uint16_t>(slot),
                                 0,
                                 static_cast<std::uint16_t>(capacity),
                                 isPlayerTurn,
                                 static_cast<std::uint8_t>(std::countr_zero(static_cast<unsigned>(lanes)))};
  // Every lane has a Node object, those past the capacity without
  // children, so that a walk may read them all; lanes without a child yet,
  // and past the last, stay below every child.
  for (int i = 0; i < lanes; ++i) new (family->Nodes() + i) Node(i);
  std::fill_n(family->Ratios(), lanes, -1.0f);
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
  return family->Nodes();
}

Node* Node::addChild(int line, bool isPlayerTurn, int siblings) {
  if (line < 0 || line > 0xFFFF) throw std::out_of_range("Drop4: a column out of range");
  if (!children.Of()) {
    Family* made = In()->pool->NewFamily(siblings, isPlayerTurn, In(), Slot());
    children.word |= reinterpret_cast<std::uintptr_t>(made);
  }
  Family& family = *children.Of();
  if (family.count >= family.capacity) throw std::length_error("Drop4: more children than possible drops");
  if (family.isPlayersTurn != isPlayerTurn) throw std::invalid_argument("Drop4: siblings made by both sides");
  int slot = family.count++;
  family.Columns()[slot] = static_cast<std::uint16_t>(line);
  // A new child has no playouts (its family was made with counts of 0),
  // whose estimates send selection to the exact scores.
  family.Ratios()[slot] = std::numeric_limits<float>::quiet_NaN();
  family.Roots()[slot] = 0.0f;
  return family.Nodes() + slot;
}

Node* Node::SelectNodeToExpand(int nbSimulation, Field& f) { return SelectOn(nbSimulation, f); }
Node* Node::Expand(Field& f, Random& r) { return ExpandOn(f, r); }
bool Node::Simulate(Field& f, Random& r) { return SimulateOn(f, r); }
Node* Node::selectBestChild(int nbSimulation) { return BestChild(LogOf(nbSimulation)); }

void Node::BackPropagate(bool playersVictory) { BackPropagateOn(playersVictory); }

int Node::MostSelectedMove() const {
  int move = -1;
  double bestRatio = -1;
  const Family* family = children.Of();
  for (int i = 0; i < children.size(); ++i) {
    double ratio = static_cast<double>(family->Wins()[i]) / family->Plays()[i];
    if (ratio > bestRatio) {
      bestRatio = ratio;
      move = family->Columns()[i];
    }
  }
  return move;
}

}  // namespace DropFour
