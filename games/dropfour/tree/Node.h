#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace DropFour {

class Field;
class NodePool;
class Random;

// One position of a search tree, reached from the root by a sequence of
// drops, with the playouts counted through it. `wins` counts the playouts
// won by the side that made the move into it.
class alignas(64) Node {
 public:
  // The children with the column of the drop that leads to each, in the
  // order they were added. They sit side by side in one block, made when
  // the first one is added with room for every drop possible at the node,
  // so that selection reads them in one sweep.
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
        ++at;
        return *this;
      }
      bool operator==(const Iterator&) const = default;

     private:
      Node* at;
    };

    Iterator begin() const { return Iterator(first); }
    Iterator end() const { return Iterator(first + count); }
    int size() const { return count; }
    bool empty() const { return count == 0; }
    // The child under `column`, or nullptr.
    Node* Find(int column) const;

   private:
    friend class Node;
    Node* first = nullptr;
    int count = 0;
    int capacity = 0;
  };

  Node(bool isPlayerTurn, Node* parentNode, NodePool* pool)
      : parent(parentNode), pool(pool), isPlayersTurn(isPlayerTurn) {}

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

  // Walks down by the best selection value while every possible drop has a
  // child, dropping the chosen moves into `simulatedField`.
  Node* SelectNodeToExpand(int nbSimulation, Field& simulatedField);
  // Adds a child for a column not tried yet, drawn with `r`, and drops it;
  // a final position gets no child and returns this node.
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
  // Adds a child for the drop into column `line`, made by the side to move
  // here as `isPlayerTurn` says, and returns it. The first child makes the
  // block for `siblings` children in all, the drops possible here; a child
  // beyond them throws std::length_error.
  Node* addChild(int line, bool isPlayerTurn, int siblings);
  int getChildAction(const Node* node) const { return node->column; }
  int getChildrenNumber() const { return children.size(); }

 private:
  Node* BestChild(double logOfSimulations) const;
  // The same, scoring every child in double precision.
  Node* BestChildExactly(double logOfSimulations) const;
  void Recount();
  // Whether a child stands under `column`: a bit test below 64 columns.
  bool HasChildUnder(int column) const {
    return column < 64 ? ((triedColumns >> column) & 1) != 0 : children.Find(column) != nullptr;
  }

  // The counts come first, with what selection reads of every child at
  // every depth: estimates of the win ratio and of 1 / √plays in single
  // precision, from which it picks the best child in most walks without a
  // division or a square root. They change only on the walk back up. A
  // node takes one cache line.
  int wins = 0;
  int plays = 0;
  float ratioEstimate = std::numeric_limits<float>::quiet_NaN();
  float inverseRootEstimate = std::numeric_limits<float>::infinity();

 public:
  Children children;

 private:
  // Bit c is set when column c (below 64) has a child, so that expansion
  // finds the untried columns without reading the children.
  std::uint64_t triedColumns = 0;
  Node* parent;
  NodePool* pool;  // that made this node, and makes its children
  int column = -1;  // under which the parent holds this node
  bool isPlayersTurn;
};

// Storage for the nodes of one tree.
// Nodes never move and live as long as the pool; once it holds as many
// nodes as a tree grows, making one is a pointer bump.
class NodePool {
 public:
  explicit NodePool(size_t capacity = 0) { Reserve(capacity); }
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  // Makes room for `capacity` more nodes in one block.
  void Reserve(size_t capacity);
  // A node of its own, such as a root.
  Node* New(bool isPlayerTurn, Node* parent);
  // Room for `count` nodes side by side, made when they are added.
  Node* Block(int count);
  // How many nodes the handed-out blocks hold, counting their unused room.
  size_t Slots() const;

 private:
  static constexpr size_t GROWTH = 1024;
  // Each block's storage and how much of it is handed out.
  struct Chunk {
    struct Free {
      void operator()(Node* nodes) const { ::operator delete(nodes, std::align_val_t{alignof(Node)}); }
    };
    std::unique_ptr<Node, Free> storage;
    size_t capacity = 0;
    size_t used = 0;
  };
  std::vector<Chunk> chunks;
};

}  // namespace DropFour
