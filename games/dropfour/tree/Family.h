#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "games/dropfour/tree/Node.h"

namespace DropFour {

// The children of one node, side by side in one block: a header and the
// children's columns; then what selection compares, single precision
// estimates of each child's win ratio and of 1 / √plays; then the play and
// win counts; each an array of Lanes() entries (four, eight or a larger
// power of two, at least the capacity; the unused ones 0, their ratio −1);
// then, from the next cache line, the children's Node objects. Four
// children's estimates share the block's first cache line with the header,
// eight children's fill its second. All children of a node are made by the
// side to move there, so the side is kept once, for the family.
//
// A tree whose families mostly hold one number of lanes gives all its
// families that many (NodePool::FixLanes), so that the walks through it
// find every array at the same offset.
struct Family {
  Family* parent;  // the family with the owner's counts; none for a root's
  NodePool* pool;  // that made this family, and makes the children's
  std::uint16_t parentSlot;
  std::uint16_t count;
  std::uint16_t capacity;
  bool isPlayersTurn;
  std::uint8_t laneBits;  // Lanes() is 1 << laneBits

  static constexpr size_t COLUMNS_AT = 24;
  // The lanes of the arrays for `capacity` children: a power of two, at
  // least four.
  static constexpr int LanesFor(int capacity) {
    int lanes = 4;
    while (lanes < capacity) lanes *= 2;
    return lanes;
  }
  static constexpr size_t RatiosAt(int lanes) { return (COLUMNS_AT + 2 * lanes + 31) & ~size_t{31}; }
  static constexpr size_t RootsAt(int lanes) { return RatiosAt(lanes) + 4 * lanes; }
  static constexpr size_t PlaysAt(int lanes) { return RootsAt(lanes) + 4 * lanes; }
  static constexpr size_t WinsAt(int lanes) { return PlaysAt(lanes) + 4 * lanes; }
  static constexpr size_t NodesAt(int lanes) { return (WinsAt(lanes) + 4 * lanes + 63) & ~size_t{63}; }
  static constexpr size_t Bytes(int lanes, int capacity) {
    return (NodesAt(lanes) + sizeof(Node) * capacity + 63) & ~size_t{63};
  }

  int Lanes() const { return 1 << laneBits; }
  std::byte* Base() { return reinterpret_cast<std::byte*>(this); }
  const std::byte* Base() const { return reinterpret_cast<const std::byte*>(this); }
  std::uint16_t* Columns() { return reinterpret_cast<std::uint16_t*>(Base() + COLUMNS_AT); }
  const std::uint16_t* Columns() const { return reinterpret_cast<const std::uint16_t*>(Base() + COLUMNS_AT); }
  // The arrays, at the offsets of `lanes` lanes: Lanes(), or the number a
  // walk knows every family of its tree to have.
  float* Ratios(int lanes) { return reinterpret_cast<float*>(Base() + RatiosAt(lanes)); }
  const float* Ratios(int lanes) const { return reinterpret_cast<const float*>(Base() + RatiosAt(lanes)); }
  float* Roots(int lanes) { return Ratios(lanes) + lanes; }
  const float* Roots(int lanes) const { return Ratios(lanes) + lanes; }
  std::int32_t* Plays(int lanes) { return reinterpret_cast<std::int32_t*>(Base() + PlaysAt(lanes)); }
  const std::int32_t* Plays(int lanes) const { return reinterpret_cast<const std::int32_t*>(Base() + PlaysAt(lanes)); }
  std::int32_t* Wins(int lanes) { return Plays(lanes) + lanes; }
  const std::int32_t* Wins(int lanes) const { return Plays(lanes) + lanes; }
  Node* Nodes(int lanes) const {
    return std::launder(reinterpret_cast<Node*>(const_cast<std::byte*>(Base()) + NodesAt(lanes)));
  }
  float* Ratios() { return Ratios(Lanes()); }
  const float* Ratios() const { return Ratios(Lanes()); }
  float* Roots() { return Roots(Lanes()); }
  const float* Roots() const { return Roots(Lanes()); }
  std::int32_t* Plays() { return Plays(Lanes()); }
  const std::int32_t* Plays() const { return Plays(Lanes()); }
  std::int32_t* Wins() { return Wins(Lanes()); }
  const std::int32_t* Wins() const { return Wins(Lanes()); }
  Node* Nodes() const { return Nodes(Lanes()); }
};

static_assert(sizeof(Family) == Family::COLUMNS_AT, "the columns follow the header");
static_assert(Family::RootsAt(4) == Family::RatiosAt(4) + 16 && Family::PlaysAt(8) == Family::RatiosAt(8) + 64 &&
                  Family::WinsAt(8) == Family::PlaysAt(8) + 32,
              "ratios, roots, plays and wins follow each other, a lane apart");
static_assert(Family::RootsAt(4) + 16 <= 64, "four children's estimates in the header's line");
static_assert(Family::RatiosAt(8) == 64 && Family::RootsAt(8) + 32 <= 128, "eight children's in the next line");

}  // namespace DropFour
