#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "games/tictactoe/computer/CompactBoard.h"

namespace TicTacToe {

/// One Monte Carlo tree grown from a position for its side to move: every
/// iteration walks down by the selection value ratio + C·√(ln N / plays),
/// adds one child for an untried move, plays random moves to the end and
/// counts the winner on the way back up. A move that wins at once is tried
/// first and, once found, always chosen at its node; playouts take such a
/// move whenever they have one. The nodes live in one block
/// reserved for the whole budget, so growing allocates nothing.
///
/// A seeded tree grows the same every time. The trees of one choice are
/// independent and may be grown on separate threads; MergedMove reads them
/// once they are all grown.
class SearchTree {
 public:
  SearchTree(const CompactBoard& start, int iterations, std::uint64_t seed);

  void Grow();

  /// The first moves and their plays, as this tree counted them.
  struct FirstMove {
    int move = -1;
    int plays = 0;
    int wins = 0;
  };
  std::vector<FirstMove> FirstMoves() const;

  /// The move whose plays, summed over the trees, are the most (the lowest
  /// move on a tie), or −1 when no tree has a first move.
  static int MergedMove(std::span<const SearchTree> trees);

 private:
  struct Node {
    // Moves from this node's position without a child yet, as bits.
    std::array<std::uint64_t, 2> untried{};
    int firstChild = -1;
    // The child whose move wins the match at once, once it is added.
    int winningChild = -1;
    int nextSibling = -1;
    int parent = -1;
    int plays = 0;
    // Playouts won by the side that made the move into this node.
    int wins = 0;
    std::int8_t move = -1;
    std::int8_t mover = CompactBoard::NOBODY;
  };

  int NewNode(int parent, int move, const CompactBoard& after);
  int Select(CompactBoard& position) const;
  int Expand(int node, CompactBoard& position);
  int PlayOut(CompactBoard& position);
  void BackPropagate(int node, int winner);
  std::uint64_t Next();
  int Below(int count);

  CompactBoard start;
  int iterations;
  std::uint64_t state;
  std::vector<Node> nodes;
};

}  // namespace TicTacToe
