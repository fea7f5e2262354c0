#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "games/dropfour/tree/Node.h"

namespace DropFour {

// The children of one node, side by side in one block: a header and the
// children's columns; then what selection compares, single precision
// estimates of each child's win ratio and of 1 / √plays; then the play and
// win counts; each an array of Lanes() entries (the capacity rounded up to a
// multiple of four, the unused ones 0); then, from the next cache line, the
// children's Node objects. Four children's estimates share the block's
// first cache line with the header, seven children's fill its second. All
// children of a node are made by the side to move there, so the side is
// kept once, for the family.
struct Family {
  Family* parent;  // the family with the owner's counts; none for a root's
  NodePool* pool;  // that made this family, and makes the children's
  std::uint16_t parentSlot;
  std::uint16_t count;
  std::uint16_t capacity;
  bool isPlayersTurn;

  static constexpr size_t COLUMNS_AT = 24;
  static constexpr int Lanes(int capacity) { return (capacity + 3) & ~3; }
  static constexpr size_t RatiosAt(int capacity) { return (COLUMNS_AT + 2 * Lanes(capacity) + 31) & ~size_t{31}; }
  static constexpr size_t RootsAt(int capacity) { return RatiosAt(capacity) + 4 * Lanes(capacity); }
  static constexpr size_t PlaysAt(int capacity) { return RootsAt(capacity) + 4 * Lanes(capacity); }
  static constexpr size_t WinsAt(int capacity) { return PlaysAt(capacity) + 4 * Lanes(capacity); }
  static constexpr size_t NodesAt(int capacity) { return (WinsAt(capacity) + 4 * Lanes(capacity) + 63) & ~size_t{63}; }
  static constexpr size_t Bytes(int capacity) {
    return (NodesAt(capacity) + sizeof(Node) * capacity + 63) & ~size_t{63};
  }

  std::byte* Base() { return reinterpret_cast<std::byte*>(this); }
  const std::byte* Base() const { return reinterpret_cast<const std::byte*>(this); }
  std::uint16_t* Columns() { return reinterpret_cast<std::uint16_t*>(Base() + COLUMNS_AT); }
  const std::uint16_t* Columns() const { return reinterpret_cast<const std::uint16_t*>(Base() + COLUMNS_AT); }
  float* Ratios() { return reinterpret_cast<float*>(Base() + RatiosAt(capacity)); }
  const float* Ratios() const { return reinterpret_cast<const float*>(Base() + RatiosAt(capacity)); }
  float* Roots() { return reinterpret_cast<float*>(Base() + RootsAt(capacity)); }
  const float* Roots() const { return reinterpret_cast<const float*>(Base() + RootsAt(capacity)); }
  std::int32_t* Plays() { return reinterpret_cast<std::int32_t*>(Base() + PlaysAt(capacity)); }
  const std::int32_t* Plays() const { return reinterpret_cast<const std::int32_t*>(Base() + PlaysAt(capacity)); }
  std::int32_t* Wins() { return reinterpret_cast<std::int32_t*>(Base() + WinsAt(capacity)); }
  const std::int32_t* Wins() const { return reinterpret_cast<const std::int32_t*>(Base() + WinsAt(capacity)); }
  Node* Nodes() const {
    return std::launder(reinterpret_cast<Node*>(const_cast<std::byte*>(Base()) + NodesAt(capacity)));
  }
};

static_assert(Family::RootsAt(4) == Family::RatiosAt(4) + 16 && Family::PlaysAt(7) == Family::RatiosAt(7) + 64 &&
                  Family::WinsAt(7) == Family::PlaysAt(7) + 32,
              "ratios, roots, plays and wins follow each other, a lane apart");
static_assert(Family::RootsAt(4) + 16 <= 64, "four children's estimates in the header's line");
static_assert(Family::RatiosAt(7) == 64 && Family::RootsAt(7) + 32 <= 128, "seven children's in the next line");

}  // namespace DropFour
