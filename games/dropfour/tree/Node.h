#pragma once

#include <cstddef>
#include <iterator>
#include <limits>
#include <utility>
#include <vector>

namespace DropFour {

class Field;
class NodePool;
class Random;

// One position of a search tree, reached from the root by a sequence of
// drops, with the playouts counted through it. `wins` counts the playouts
// won by the side that made the move into it.
class Node {
 public:
  // The children with the column of the drop that leads to each, in the
  // order they were added. The links live in the children themselves, so
  // adding one allocates nothing.
  class Children {
   public:
    class Iterator {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = std::pair<Node*, int>;
      using difference_type = std::ptrdiff_t;
      using pointer = void;
      using reference = value_type;

      explicit Iterator(Node* at = nullptr) : at(at) {}
      value_type operator*() const { return {at, at->column}; }
      Iterator& operator++() {
        at = at->nextSibling;
        return *this;
      }
      bool operator==(const Iterator&) const = default;

     private:
      Node* at;
    };

    Iterator begin() const { return Iterator(first); }
    Iterator end() const { return Iterator(); }
    int size() const { return count; }
    bool empty() const { return count == 0; }
    // The child under `column`, or nullptr.
    Node* Find(int column) const;

   private:
    friend class Node;
    Node* first = nullptr;
    Node* last = nullptr;
    int count = 0;
  };

  Node(bool isPlayerTurn, Node* parentNode) : isPlayersTurn(isPlayerTurn), parent(parentNode) {}

  int Wins() const { return wins; }
  void SetWins(int value) {
    wins = value;
    Recount();
  }
  int Plays() const { return plays; }
  void SetPlays(int value) {
    plays = value;
    Recount();
  }

  Children children;

  // Walks down by the best selection value while every possible drop has a
  // child, dropping the chosen moves into `simulatedField`.
  Node* SelectNodeToExpand(int nbSimulation, Field& simulatedField);
  // Adds a child for a column not tried yet, drawn with `r`, and drops it;
  // a final position gets no child and returns this node. The child comes
  // from the pool that made this node.
  Node* Expand(Field& simulatedField, Random& r);
  // A random playout to the end: true when the local player's side wins or
  // the field fills without a line.
  bool Simulate(Field& simulatedField, Random& r);
  // Counts the playout in this node and every node above it.
  void BackPropagate(bool playersVictory);
  // The first child with the greatest selection value, or nullptr.
  Node* selectBestChild(int nbSimulation);
  // The column of the first child with the greatest win ratio, or −1.
  int MostSelectedMove() const;
  void addChild(Node* node, int line);
  int getChildAction(const Node* node) const { return node->column; }
  int getChildrenNumber() const { return children.size(); }

 private:
  friend class NodePool;

  Node* BestChild(double logOfSimulations) const;
  void Recount() { winRatio = static_cast<double>(wins) / plays; }

  int wins = 0;
  int plays = 0;
  // wins / plays, kept with the counts (so 0 / 0 to start with): selection
  // reads it for every child at every depth, a count changes only on the
  // walk back up.
  double winRatio = std::numeric_limits<double>::quiet_NaN();
  bool isPlayersTurn;
  Node* parent;
  Node* nextSibling = nullptr;
  int column = -1;  // under which the parent holds this node
  NodePool* pool = nullptr;
};

// Storage for the nodes of one tree and the scratch its expansion uses.
// Nodes never move and live as long as the pool; once it holds as many
// nodes as a tree grows, making one is a pointer bump.
class NodePool {
 public:
  explicit NodePool(size_t capacity = 0) { Reserve(capacity); }
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  // Makes room for `capacity` more nodes in one block.
  void Reserve(size_t capacity);
  Node* New(bool isPlayerTurn, Node* parent);
  // One cleared mark per column, for marking the columns a node has tried
  // while it expands; cleared again after use.
  std::vector<char>& ColumnMarks(int columns);

 private:
  static constexpr size_t GROWTH = 1024;
  std::vector<std::vector<Node>> blocks;
  std::vector<char> columnMarks;
};

}  // namespace DropFour
