#include "games/dropfour/tree/MonteCarloSearchTree.h"

#include <algorithm>

#include "games/dropfour/Random.h"
#include "games/dropfour/tree/Bitboard.h"
#include "games/dropfour/tree/Family.h"
#include "games/dropfour/tree/Iteration.h"
#include "games/dropfour/tree/Selection.h"

namespace DropFour {
namespace {

// A fresh copy of the root position for the next iteration.
void Refresh(Field& into, const Field& from) { from.CloneInto(into); }
template <class Board>
void Refresh(Board& into, const Board& from) {
  into = from;
}

// The playout after the expansion: none if the last drop made a line. The
// one-word boards draw by deposit where the processor does that fast.
template <bool DEPOSIT>
bool Simulate(Node* child, Field& position, Random& r) {
  return child->SimulateOn(position, r);
}
template <bool DEPOSIT, class Board>
bool Simulate(Node*, Board& position, Random& r) {
  if (position.CheckForVictory()) return !position.IsPlayersTurn();
#if DROPFOUR_DEPOSITS
  if constexpr (DEPOSIT) return position.PlayOutByDeposit(r);
#endif
  return position.PlayOutFromList(r);
}

// LANES, when not 0, is the number of lanes every family of the tree has.
template <bool DEPOSIT, int LANES, class Position>
void Iterate(Node* root, const Position& start, Position& position, int iterations, Random& r) {
  // Every iteration counts one playout at the root, so the scale of the
  // next walk is known before this one ends: found while this one runs, it
  // is ready when the next walk starts (and found again if the count is
  // not the one expected).
  int plays = root->Plays();
  SelectionScale scale(LogOf(plays));
  for (int i = 0; i < iterations; ++i) {
    Refresh(position, start);
    if (root->Plays() != plays) {
      plays = root->Plays();
      scale = SelectionScale(LogOf(plays));
    }
    const SelectionScale next(LogOf(plays + 1));
    Node* leaf = root->SelectOn<LANES>(scale, plays, position);
    Node* child = leaf->ExpandOn(position, r);
    child->BackPropagateOn<LANES>(Simulate<DEPOSIT>(child, position, r), child != leaf);
    scale = next;
    ++plays;
  }
}

#if DROPFOUR_DEPOSITS
// The iterations on a processor that deposits bits fast, with everything
// they call inline and built for the instructions it has.
template <int LANES, class Board>
DROPFOUR_DEPOSIT_TARGET __attribute__((flatten)) void IterateByDeposit(Node* root, const Board& start, Board& position,
                                                                       int iterations, Random& r) {
  Iterate<true, LANES>(root, start, position, iterations, r);
}
#endif

// Grows the tree on a one-word board of this size if the field fits one.
template <int ROWS, int COLUMNS, bool DIAGONALS>
bool IterateOnBoard(Node* root, const Field& field, int iterations, Random& r) {
  if (field.NumRows() != ROWS || field.NumColumns() != COLUMNS || field.AllowsDiagonals() != DIAGONALS ||
      field.NumPiecesToWin() != 4)
    return false;
  using Board = Bitboard<ROWS, COLUMNS, DIAGONALS>;
  auto start = Board::From(field.Pieces(true), field.Pieces(false), field.IsPlayersTurn());
  if (!start || start->PiecesNumber() != field.PiecesNumber()) return false;
  Board position = *start;
  // Every family of the tree has the lanes that COLUMNS children take
  // (Grow fixes them before it makes the root).
  constexpr int LANES = Family::LanesFor(COLUMNS);
#if DROPFOUR_DEPOSITS
  if (CanDeposit())
    IterateByDeposit<LANES>(root, *start, position, iterations, r);
  else
#endif
    Iterate<false, LANES>(root, *start, position, iterations, r);
  return true;
}

}  // namespace

void MonteCarloSearchTree::Grow() {
  // Each iteration adds at most one node; on the usual boards a family
  // comes with every three or four of them.
  nodes.Reserve(static_cast<size_t>(std::max(0, nbIteration)) / 3 * NodePool::FamilyBytes(currentStateField.NumColumns()) +
                NodePool::FamilyBytes(1));
  // The families of a tree on up to eight columns all have the lanes that
  // the columns take, the root's too, as the walks on a one-word board
  // expect.
  if (currentStateField.NumColumns() <= 8) nodes.FixLanes(Family::LanesFor(currentStateField.NumColumns()));
  simulatedStateField.emplace(currentStateField.Clone());
  Field& simulated = *simulatedStateField;
  rootNode = nodes.New(simulated.IsPlayersTurn());
  Random r = seed ? Random(*seed) : Random::Fresh();
  // The common sizes play their iterations on one-word copies of the
  // position, which make the same moves as copies of the field.
  if (IterateOnBoard<4, 4, true>(rootNode, currentStateField, nbIteration, r) ||
      IterateOnBoard<6, 7, true>(rootNode, currentStateField, nbIteration, r) ||
      IterateOnBoard<4, 4, false>(rootNode, currentStateField, nbIteration, r) ||
      IterateOnBoard<6, 7, false>(rootNode, currentStateField, nbIteration, r))
    return;
  Iterate<false, 0>(rootNode, currentStateField, simulated, nbIteration, r);
}

int MonteCarloSearchTree::MergedMove(const std::vector<MonteCarloSearchTree*>& trees) {
  if (trees.empty()) return -1;
  // Every first move of every tree is a column of the shared field: the
  // merged root and a family of that many children.
  int columns = trees.front()->currentStateField.NumColumns();
  NodePool pool(NodePool::FamilyBytes(1) + NodePool::FamilyBytes(columns));
  Node* merged = pool.New(false);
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
