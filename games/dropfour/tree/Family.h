#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "games/dropfour/tree/Node.h"

namespace DropFour {

// The children of one node, side by side in one block: a header, then the
// children's columns, play counts and win counts as arrays of Lanes()
// entries (the capacity rounded up to a multiple of four, the unused ones
// 0), then, from the next cache line, the children's Node objects. Four
// children's counts fit the block's first cache line, seven children's its
// first two. All children of a node are made by the side to move there, so
// the side is kept once, for the family.
struct Family {
  Family* parent;  // the family with the owner's counts; none for a root's
  NodePool* pool;  // that made this family, and makes the children's
  std::uint16_t parentSlot;
  std::uint16_t count;
  std::uint16_t capacity;
  bool isPlayersTurn;

  static constexpr size_t COLUMNS_AT = 24;
  static constexpr int Lanes(int capacity) { return (capacity + 3) & ~3; }
  static constexpr size_t PlaysAt(int capacity) { return (COLUMNS_AT + 2 * Lanes(capacity) + 15) & ~size_t{15}; }
  static constexpr size_t WinsAt(int capacity) { return PlaysAt(capacity) + 4 * Lanes(capacity); }
  static constexpr size_t NodesAt(int capacity) { return (WinsAt(capacity) + 4 * Lanes(capacity) + 63) & ~size_t{63}; }
  static constexpr size_t Bytes(int capacity) {
    return (NodesAt(capacity) + sizeof(Node) * capacity + 63) & ~size_t{63};
  }

  std::byte* Base() { return reinterpret_cast<std::byte*>(this); }
  const std::byte* Base() const { return reinterpret_cast<const std::byte*>(this); }
  std::uint16_t* Columns() { return reinterpret_cast<std::uint16_t*>(Base() + COLUMNS_AT); }
  const std::uint16_t* Columns() const { return reinterpret_cast<const std::uint16_t*>(Base() + COLUMNS_AT); }
  std::int32_t* Plays() { return reinterpret_cast<std::int32_t*>(Base() + PlaysAt(capacity)); }
  const std::int32_t* Plays() const { return reinterpret_cast<const std::int32_t*>(Base() + PlaysAt(capacity)); }
  std::int32_t* Wins() { return reinterpret_cast<std::int32_t*>(Base() + WinsAt(capacity)); }
  const std::int32_t* Wins() const { return reinterpret_cast<const std::int32_t*>(Base() + WinsAt(capacity)); }
  Node* Nodes() const {
    return std::launder(reinterpret_cast<Node*>(const_cast<std::byte*>(Base()) + NodesAt(capacity)));
  }
};

static_assert(Family::Bytes(4) == 128 && Family::WinsAt(4) + 16 <= 64, "four children's counts in one line");
static_assert(Family::Bytes(7) == 256 && Family::WinsAt(7) + 32 <= 128, "seven children's counts in two lines");

}  // namespace DropFour
