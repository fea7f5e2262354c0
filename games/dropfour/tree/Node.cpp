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

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// ln n and, in single precision, 1 / √n for the small counts that most
// nodes and searches have, from tables of the very values the functions
// return.
constexpr int TABULATED = 4096;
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

// Beyond the table, in single precision up to 2^24, where the counts are
// exact: one rounding more than the table's values.
float InverseRoot(int n) {
  if (n >= 1 && n < TABULATED) return INVERSE_ROOTS[n];
  if (n < (1 << 24)) return 1.0f / std::sqrt(static_cast<float>(n));
  return static_cast<float>(1.0 / std::sqrt(static_cast<double>(n)));
}

// The estimates of a child with these counts. Counts outside the bounds of
// the estimates make the ratio NaN, which sends selection to the exact
// scores.
inline void Estimate(int wins, int plays, float& ratio, float& root) {
  bool usual = plays >= 1 && wins >= 0 && wins <= plays;
  // Below 2^24 the counts are exact in single precision and the quotient is
  // rounded once, as the double quotient rounded to single precision is.
  float quotient = plays < (1 << 24) ? static_cast<float>(wins) / static_cast<float>(plays)
                                     : static_cast<float>(static_cast<double>(wins) / plays);
  ratio = usual ? quotient : std::numeric_limits<float>::quiet_NaN();
  root = usual ? InverseRoot(plays) : 0.0f;
}

// Brings the estimates of the child at `slot` up to its counts.
void Recount(Family& family, int slot) {
  Estimate(family.Wins()[slot], family.Plays()[slot], family.Ratios()[slot], family.Roots()[slot]);
}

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
  Recount(family, slot);
  Node* child = new (family.Nodes() + slot) Node();
  child->in = &family;
  return child;
}

Node* Node::SelectNodeToExpand(int nbSimulation, Field& f) { return SelectOn(nbSimulation, f); }
Node* Node::Expand(Field& f, Random& r) { return ExpandOn(f, r); }
bool Node::Simulate(Field& f, Random& r) { return SimulateOn(f, r); }
Node* Node::selectBestChild(int nbSimulation) { return BestChild(LogOf(nbSimulation)); }

namespace {

constexpr float MARGIN = 1e-5f;

// The close children of a family of at most eight, as bits: those whose
// estimated value, ratio + √(2 ln N) · (1 / √plays), comes within MARGIN
// of the greatest estimate; 0 when a child's counts lie outside the bounds
// of the estimates (a NaN ratio). The family's lanes past its last child
// are left out.
#if defined(__SSE2__)
std::uint32_t CloseChildren(const Family& family, int n, float rootOfTwoLogs) {
  // Four children to a register, one register for up to four, two for up
  // to eight, as the family's lanes are laid out.
  const int registers = n <= 4 ? 1 : 2;
  const __m128i count = _mm_set1_epi32(n);
  const __m128 root = _mm_set1_ps(rootOfTwoLogs);
  __m128 estimates[2] = {_mm_set1_ps(-1.0f), _mm_set1_ps(-1.0f)};
  int unusual = 0;
  for (int r = 0; r < registers; ++r) {
    __m128 ratios = _mm_loadu_ps(family.Ratios() + 4 * r);
    __m128 roots = _mm_loadu_ps(family.Roots() + 4 * r);
    __m128 used =
        _mm_castsi128_ps(_mm_cmplt_epi32(_mm_setr_epi32(4 * r, 4 * r + 1, 4 * r + 2, 4 * r + 3), count));
    __m128 estimate = _mm_add_ps(ratios, _mm_mul_ps(root, roots));
    unusual |= _mm_movemask_ps(_mm_and_ps(used, _mm_cmpunord_ps(estimate, estimate)));
    estimates[r] = _mm_or_ps(_mm_and_ps(used, estimate), _mm_andnot_ps(used, estimates[r]));
  }
  if (unusual != 0) return 0;
  __m128 greatest = _mm_max_ps(estimates[0], estimates[1]);
  greatest = _mm_max_ps(greatest, _mm_shuffle_ps(greatest, greatest, _MM_SHUFFLE(2, 3, 0, 1)));
  greatest = _mm_max_ps(greatest, _mm_shuffle_ps(greatest, greatest, _MM_SHUFFLE(1, 0, 3, 2)));
  __m128 threshold = _mm_sub_ps(greatest, _mm_set1_ps(MARGIN));
  return static_cast<std::uint32_t>(_mm_movemask_ps(_mm_cmpge_ps(estimates[0], threshold)) |
                                    _mm_movemask_ps(_mm_cmpge_ps(estimates[1], threshold)) << 4);
}
#else
std::uint32_t CloseChildren(const Family& family, int n, float rootOfTwoLogs) {
  float estimates[8];
  float greatest = -1;
  for (int i = 0; i < n; ++i) {
    estimates[i] = family.Ratios()[i] + rootOfTwoLogs * family.Roots()[i];
    if (estimates[i] != estimates[i]) return 0;
    greatest = std::max(greatest, estimates[i]);
  }
  std::uint32_t close = 0;
  for (int i = 0; i < n; ++i) close |= static_cast<std::uint32_t>(estimates[i] >= greatest - MARGIN) << i;
  return close;
}
#endif

}  // namespace

Node* Node::BestChild(double logOfSimulations) const {
  // Most walks have one clear best child. Values are first estimated in
  // single precision from the estimates the family keeps, as ratio +
  // √(2 ln N) · (1 / √plays), all children at once, with no division or
  // square root; only the children that come within
  // the error of the estimates of the greatest one are then scored in
  // double precision, in order, which makes the same choice, ties
  // included, as scoring them all.
  //
  // The error bound: with 0 ≤ wins ≤ plays, plays of at least 1 and a
  // logarithm of an int (at most 21.5), the root term is at most 6.6 and
  // the value at most 7.6; the roundings leave an estimate within 2.1e-6
  // (35 units of 2^-24) of the double value. A child whose
  // estimate is more than twice that below the greatest estimate is
  // strictly below the greatest value.
  const Family* family = children.family;
  const int n = children.size();
  if (n == 0) return nullptr;
  if (n > 8 || !(logOfSimulations >= 0 && logOfSimulations <= 22)) return BestChildExactly(logOfSimulations);
  const std::int32_t* plays = family->Plays();
  const std::int32_t* wins = family->Wins();
  const auto rootOfTwoLogs = static_cast<float>(std::sqrt(logOfSimulations + logOfSimulations));
  std::uint32_t close = CloseChildren(*family, n, rootOfTwoLogs);
  // Counts outside those bounds go to the exact scores.
  if (close == 0) return BestChildExactly(logOfSimulations);
  Node* nodes = family->Nodes();
  int best = std::countr_zero(close);
  close &= close - 1;
  if (close == 0) return nodes + best;
  // Scored only once a candidate's counts differ from the best's.
  double bestValue = -1;
  for (; close != 0; close &= close - 1) {
    int candidate = std::countr_zero(close);
    // Equal counts score equally, and the earlier child stays.
    if (wins[candidate] == wins[best] && plays[candidate] == plays[best]) continue;
    if (bestValue < 0) bestValue = SelectionValue(wins[best], plays[best], logOfSimulations);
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
    int lanes = Family::Lanes(family->capacity);
    float* ratios = family->Ratios();
    std::int32_t* plays = reinterpret_cast<std::int32_t*>(ratios + 2 * lanes);
    std::int32_t* wins = plays + lanes;
    int p = ++plays[slot];
    int w = wins[slot] += family->isPlayersTurn == playersVictory;
    Estimate(w, p, ratios[slot], ratios[lanes + slot]);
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
