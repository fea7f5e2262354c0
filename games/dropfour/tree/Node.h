#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace DropFour {

class Field;
class NodePool;
class Random;
struct Family;
struct SelectionScale;

// One position of a search tree, reached from the root by a sequence of
// drops, with the playouts counted through it. `wins` counts the playouts
// won by the side that made the move into it.
//
// A node's counts live with those of its siblings: the children of a node
// are one family (tree/Family.h), a block made when the first child is
// added, with room for every drop possible there. It holds the children's
// Node objects, one word each, then their columns, what selection compares
// and their play and win counts side by side.
class Node {
 public:
  // The children with the column of the drop that leads to each, in the
  // order they were added.
  class Children {
   public:
    class Iterator {
     public:
      using iterator_category = std::forward_iterator_tag;
      using value_type = std::pair<Node*, int>;
      using difference_type = std::ptrdiff_t;
      using pointer = void;
      using reference = value_type;

      Iterator() = default;
      Iterator(const Family* family, int slot) : family(family), slot(slot) {}
      value_type operator*() const;
      Iterator& operator++() {
        ++slot;
        return *this;
      }
      bool operator==(const Iterator&) const = default;

     private:
      const Family* family = nullptr;
      int slot = 0;
    };

    Iterator begin() const { return {Of(), 0}; }
    Iterator end() const { return {Of(), size()}; }
    int size() const;
    bool empty() const { return size() == 0; }
    // The child under `column`, or nullptr.
    Node* Find(int column) const;
    // The family of the children; none before the first is added.
    Family* Of() const { return reinterpret_cast<Family*>(word & FAMILY_BITS); }

   private:
    friend class Node;
    friend class NodePool;
    // A Node is this one word: where its children's family is, in the low
    // 48 bits (a user space address, below 2^48), and its own slot in its
    // family in the high 16, from which it finds the family it is in.
    static constexpr std::uint64_t FAMILY_BITS = (std::uint64_t{1} << 48) - 1;
    static constexpr int SLOT_SHIFT = 48;
    explicit Children(int slot) : word(static_cast<std::uint64_t>(slot) << SLOT_SHIFT) {}
    std::uint64_t word;
  };

  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  int Wins() const;
  void SetWins(int value);
  int Plays() const;
  void SetPlays(int value);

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
  // Adds a child for the drop into column `line` (0 to 65535), made by the
  // side to move here as `isPlayerTurn` says, and returns it. The first
  // child makes the family for `siblings` children in all, the drops
  // possible here. A child beyond them throws std::length_error, one made
  // by the other side than its siblings std::invalid_argument, and a column
  // out of range std::out_of_range.
  Node* addChild(int line, bool isPlayerTurn, int siblings);
  int getChildAction(const Node* node) const;
  int getChildrenNumber() const { return children.size(); }

  // The same three steps on any position that moves as a Field does: a
  // Field, or the one-word Bitboard that the tree plays on where it can
  // (tree/Iteration.h).
  // LANES, when not 0, is the number of lanes that every family of the
  // tree has (NodePool::FixLanes).
  template <int LANES = 0, class Position>
  Node* SelectOn(int nbSimulation, Position& position);
  // The same walk by a scale found beforehand for nbSimulation
  // (tree/Selection.h).
  template <int LANES = 0, class Position>
  Node* SelectOn(const SelectionScale& scale, int nbSimulation, Position& position);
  // `added` says that this node was just added by ExpandOn and has no
  // playouts yet.
  template <int LANES = 0>
  void BackPropagateOn(bool playersVictory, bool added = false);
  template <class Position>
  Node* ExpandOn(Position& position, Random& r);
  template <class Position>
  bool SimulateOn(Position& position, Random& r);

  Children children;

 private:
  friend class NodePool;
  explicit Node(int slot) : children(slot) {}

  int Slot() const { return static_cast<int>(children.word >> Children::SLOT_SHIFT); }
  // The family that holds this node's counts, its parent's children (or a
  // root's family of one).
  Family* In() const;
  Node* BestChild(double logOfSimulations) const;
};

// Storage for the families of one tree. Families never move and live as
// long as the pool; once it holds as much as a tree grows, making one is a
// pointer bump.
class NodePool {
 public:
  explicit NodePool(size_t bytes = 0) { Reserve(bytes); }
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  // Makes room for `bytes` more in one block.
  void Reserve(size_t bytes);
  // A root: a node of its own, whose side to move is `isPlayerTurn`.
  Node* New(bool isPlayerTurn);
  // The family of `siblings` children for the node whose counts are at
  // `slot` of `parent`, made by the side `isPlayerTurn` names.
  Family* NewFamily(int siblings, bool isPlayerTurn, Family* parent, int slot);
  // The bytes of storage a family of `siblings` children takes.
  static size_t FamilyBytes(int siblings);
  // The bytes handed out so far.
  size_t Bytes() const;
  // Gives every family of up to `lanes` children made from now on that many
  // lanes (a power of two from 4 to 8), so that all the families of a tree
  // on one board lay out alike.
  void FixLanes(int lanes) { fixedLanes = lanes; }

 private:
  static constexpr size_t GROWTH = 64 * 1024;
  static constexpr size_t LINE = 64;
  // Blocks of several large pages start on a large page's boundary.
  static constexpr size_t LARGE_PAGE = 2 * 1024 * 1024;
  // Each block's storage and how much of it is handed out.
  struct Chunk {
    struct Free {
      size_t alignment;
      void operator()(std::byte* bytes) const { ::operator delete(bytes, std::align_val_t{alignment}); }
    };
    std::unique_ptr<std::byte, Free> storage{nullptr, Free{LINE}};
    size_t capacity = 0;
    size_t used = 0;
  };
  std::vector<Chunk> chunks;
  int fixedLanes = 0;
};

}  // namespace DropFour
