#pragma once

// The steps of one iteration of a tree, for any position that moves as a
// Field does: DropInColumn, SwitchSide, IsPlayersTurn, ContainsEmptyCell,
// CheckForVictory, PossibleDropCount, OpenColumn(k) (ascending) and PlayOut;
// a position that finds its index-th untried column itself says so with
// UntriedColumn(tried, index).
#include <cstdint>

#include "games/dropfour/Random.h"
#include "games/dropfour/tree/Estimate.h"
#include "games/dropfour/tree/Family.h"
#include "games/dropfour/tree/Node.h"
#include "games/dropfour/tree/Selection.h"

namespace DropFour {

template <int LANES, class Position>
Node* Node::SelectOn(int nbSimulation, Position& position) {
  // Every depth compares children by the root's play count, so its
  // logarithm and the factor of the estimates are found once for the walk.
  return SelectOn<LANES>(SelectionScale(LogOf(nbSimulation)), nbSimulation, position);
}

template <int LANES, class Position>
Node* Node::SelectOn(const SelectionScale& scale, int nbSimulation, Position& position) {
  // Some ten thousand nodes fill a core's cache of a megabyte.
  const bool large = nbSimulation >= 10000;
  // The drops go to a local copy, which can stay in registers.
  Position f = position;
  Node* current = this;
  for (;;) {
    // A node is expanded only where the game goes on, and every walk that
    // reaches it brings the field to the same position, so a node with
    // children is never final; one without is returned either way.
    const Family* kids = current->children.Of();
    if (!kids) break;
    // The whole family of up to eight at once, its Node objects, columns,
    // estimates and counts: deep in a large tree, each line is a miss.
    for (size_t line = 64; line < Family::Bytes(LANES != 0 ? LANES : 8); line += 64)
      __builtin_prefetch(reinterpret_cast<const char*>(kids) + line);
    // A family is made with room for every drop possible at its node, and
    // every walk that reaches the node brings the same position: it is
    // full when every drop has a child.
    if (kids->count != kids->capacity) break;
    const int lanes = LANES != 0 ? LANES : kids->Lanes();
    Node* nodes = kids->Nodes();
    // In a tree too large for the core's own caches, also the lines of
    // every grandchild family that the walk reads there (the header, the
    // Node objects and columns, the estimates), one of which it reads next,
    // while the children are compared. Every lane has a Node object, so
    // the loop runs over all of them, unrolled; one without a child family
    // prefetches nothing useful, and a prefetch never faults.
    if (large) {
      for (int i = 0; i < lanes; ++i) {
        const char* grandchildren = reinterpret_cast<const char*>(nodes[i].children.Of());
        for (size_t line = 0; line <= Family::RatiosAt(lanes); line += 64) __builtin_prefetch(grandchildren + line);
      }
    }
    int best = BestSlot<LANES>(*kids, scale);
    f.DropInColumn(kids->Columns(lanes)[best]);
    f.SwitchSide();
    current = nodes + best;
  }
  position = f;
  return current;
}

template <int LANES>
void Node::BackPropagateOn(bool playersVictory, bool added) {
  int slot = Slot();
  Family* family = In();
  if (added) {
    // A child just added has no playouts yet: its counts and estimates are
    // those of one playout, written without waiting to read the old ones.
    const int lanes = LANES != 0 ? LANES : family->Lanes();
    const int won = family->isPlayersTurn == playersVictory;
    family->Plays(lanes)[slot] = 1;
    family->Wins(lanes)[slot] = won;
    Estimate(won, 1, family->Ratios(lanes)[slot], family->Roots(lanes)[slot]);
    slot = family->parentSlot;
    family = family->parent;
  }
  for (; family; slot = family->parentSlot, family = family->parent) {
    const int lanes = LANES != 0 ? LANES : family->Lanes();
    float* ratios = family->Ratios(lanes);
    std::int32_t* plays = family->Plays(lanes);
    int p = ++plays[slot];
    int w = plays[lanes + slot] += family->isPlayersTurn == playersVictory;
    Estimate(w, p, ratios[slot], ratios[lanes + slot]);
  }
}

template <class Position>
Node* Node::ExpandOn(Position& f, Random& r) {
  if (!f.ContainsEmptyCell() || f.CheckForVictory()) return this;
  int open = f.PossibleDropCount();
  const Family* family = children.Of();
  const int had = family ? family->count : 0;
  int untried = open - had;
  if (untried <= 0) return this;
  // The columns below 64 that have a child, as bits.
  std::uint64_t tried = 0;
  // The index-th possible drop, in ascending columns, that has no child yet.
  int index = r.Below(untried);
  int line = -1;
  if constexpr (requires { f.UntriedColumn(tried, index); }) {
    // Every column of a board of one word is below 16, and a family keeps
    // a column for every lane, 0 past its children: all the lanes are
    // read, those past the children masked off, with no branch to mispredict.
    if (family)
      for (int i = 0; i < family->Lanes(); ++i)
        tried |= static_cast<std::uint64_t>(i < had) << family->Columns()[i];
    line = f.UntriedColumn(tried, index);
  } else {
    for (int i = 0; i < had; ++i) {
      int column = family->Columns()[i];
      if (column < 64) tried |= std::uint64_t{1} << column;
    }
    for (int k = 0; k < open; ++k) {
      int column = f.OpenColumn(k);
      bool hasChild = column < 64 ? ((tried >> column) & 1) != 0 : children.Find(column) != nullptr;
      if (!hasChild && index-- == 0) {
        line = column;
        break;
      }
    }
  }
  if (line < 0) return this;
  Node* child = addChild(line, f.IsPlayersTurn(), open);
  f.DropInColumn(line);
  f.SwitchSide();
  return child;
}

template <class Position>
bool Node::SimulateOn(Position& f, Random& r) {
  // The side was switched after the last drop: the one before made it.
  if (f.CheckForVictory()) return !f.IsPlayersTurn();
  return f.PlayOut(r);
}

}  // namespace DropFour
