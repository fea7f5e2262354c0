#include "games/tictactoe/computer/SearchTree.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace TicTacToe {
namespace {

// The exploration factor C of the selection value.
constexpr double EXPLORATION = 1.0;

// The k-th set bit of `bits` (k below its count).
int NthBit(std::uint64_t bits, int k) {
  for (; k > 0; --k) bits &= bits - 1;
  return std::countr_zero(bits);
}

}  // namespace

SearchTree::SearchTree(const CompactBoard& start, int iterations, std::uint64_t seed)
    : start(start), iterations(std::max(0, iterations)), state(seed) {}

void SearchTree::Grow() {
  nodes.clear();
  nodes.reserve(static_cast<size_t>(iterations) + 1);
  NewNode(-1, -1, start);
  for (int i = 0; i < iterations; ++i) {
    CompactBoard position = start;
    int leaf = Expand(Select(position), position);
    BackPropagate(leaf, PlayOut(position));
  }
}

std::vector<SearchTree::FirstMove> SearchTree::FirstMoves() const {
  std::vector<FirstMove> moves;
  if (nodes.empty()) return moves;
  for (int child = nodes[0].firstChild; child >= 0; child = nodes[child].nextSibling)
    moves.push_back({nodes[child].move, nodes[child].plays, nodes[child].wins});
  return moves;
}

int SearchTree::MergedMove(std::span<const SearchTree> trees) {
  std::array<long, CompactBoard::MOVES> plays{};
  bool any = false;
  for (const SearchTree& tree : trees)
    for (const FirstMove& first : tree.FirstMoves()) {
      plays[first.move] += first.plays;
      any = true;
    }
  if (!any) return -1;
  return static_cast<int>(std::max_element(plays.begin(), plays.end()) - plays.begin());
}

int SearchTree::NewNode(int parent, int move, const CompactBoard& after) {
  Node node;
  node.untried = after.MoveMask();
  node.parent = parent;
  node.move = static_cast<std::int8_t>(move);
  node.mover = static_cast<std::int8_t>(after.ToMove() ^ 1);
  if (parent >= 0) node.nextSibling = nodes[parent].firstChild;
  nodes.push_back(node);
  int index = static_cast<int>(nodes.size()) - 1;
  if (parent >= 0) nodes[parent].firstChild = index;
  return index;
}

int SearchTree::Select(CompactBoard& position) const {
  int current = 0;
  for (;;) {
    const Node& node = nodes[current];
    if (node.winningChild >= 0) {
      position.Play(nodes[node.winningChild].move);
      return node.winningChild;
    }
    if ((node.untried[0] | node.untried[1]) != 0 || node.firstChild < 0) return current;
    double logPlays = std::log(static_cast<double>(node.plays));
    int best = -1;
    double bestValue = -1;
    for (int child = node.firstChild; child >= 0; child = nodes[child].nextSibling) {
      const Node& c = nodes[child];
      double value = static_cast<double>(c.wins) / c.plays + EXPLORATION * std::sqrt(logPlays / c.plays);
      if (value > bestValue) {
        bestValue = value;
        best = child;
      }
    }
    position.Play(nodes[best].move);
    current = best;
  }
}

int SearchTree::Expand(int node, CompactBoard& position) {
  std::array<std::uint64_t, 2>& untried = nodes[node].untried;
  int low = std::popcount(untried[0]);
  int count = low + std::popcount(untried[1]);
  if (count == 0) return node;
  int move = position.WinningMove();
  if (move < 0) {
    int k = Below(count);
    move = k < low ? NthBit(untried[0], k) : 64 + NthBit(untried[1], k - low);
  }
  untried[move / 64] &= ~(std::uint64_t{1} << (move % 64));
  position.Play(move);
  int child = NewNode(node, move, position);
  if (position.IsOver()) nodes[node].winningChild = child;
  return child;
}

int SearchTree::PlayOut(CompactBoard& position) {
  // The free cells in a list; a cell drawn from it leaves it, and one whose
  // small board was decided meanwhile is dropped and the draw repeated,
  // which keeps the draw uniform over the moves left.
  std::array<std::int8_t, CompactBoard::MOVES> free;
  int count = 0;
  for (int b = 0; b < PLACES; ++b)
    for (unsigned cells = position.Free(b); cells != 0; cells &= cells - 1)
      free[count++] = static_cast<std::int8_t>(b * PLACES + std::countr_zero(cells));
  // Every small board fills or is won, and the last one decided ends the
  // match, so a playout always ends with a winner.
  while (!position.IsOver()) {
    if (int winning = position.WinningMove(); winning >= 0) {
      position.Play(winning);
      break;
    }
    int k = Below(count);
    int move = free[k];
    free[k] = free[--count];
    if ((position.Open() >> (move / PLACES)) & 1) position.Play(move);
  }
  return position.Winner();
}

void SearchTree::BackPropagate(int node, int winner) {
  for (; node >= 0; node = nodes[node].parent) {
    ++nodes[node].plays;
    nodes[node].wins += nodes[node].mover == winner;
  }
}

std::uint64_t SearchTree::Next() {
  // SplitMix64: an addition and two multiply-xorshift rounds.
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int SearchTree::Below(int count) {
  // The high 32 bits times the count: the bias over 81 choices is below 2⁻²⁵.
  return static_cast<int>(((Next() >> 32) * static_cast<std::uint64_t>(count)) >> 32);
}

}  // namespace TicTacToe
