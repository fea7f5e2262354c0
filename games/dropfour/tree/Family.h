#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

#include "games/dropfour/tree/Node.h"

namespace DropFour {

// The children of one node, side by side in one block: a header, the
// children's Node objects (one word each, where their own children are),
// their columns; then, from a 32-byte boundary, what selection compares,
// single precision estimates of each child's win ratio and of 1 / √plays;
// then the play and win counts; each an array of Lanes() entries (four,
// eight or a larger power of two, at least the capacity; the unused ones 0,
// their ratio −1). Four children take two cache lines, the first with the
// header, the Node objects and the columns, the second with the estimates
// and the counts; eight take four: the header, the Node objects and the
// columns in the first two, the estimates in the third, the counts in the
// fourth. All children of a node are made by the side to move there, so
// the side is kept once, for the family.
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

  // The Node objects start right after the header, so that a Node finds
  // its family from its own address and slot.
  static constexpr size_t NODES_AT = 24;
  // The lanes of the arrays for `capacity` children: a power of two, at
  // least four.
  static constexpr int LanesFor(int capacity) {
    int lanes = 4;
    while (lanes < capacity) lanes *= 2;
    return lanes;
  }
  static constexpr size_t ColumnsAt(int lanes) { return NODES_AT + sizeof(Node) * lanes; }
  static constexpr size_t RatiosAt(int lanes) { return (ColumnsAt(lanes) + 2 * lanes + 31) & ~size_t{31}; }
  static constexpr size_t RootsAt(int lanes) { return RatiosAt(lanes) + 4 * lanes; }
  static constexpr size_t PlaysAt(int lanes) { return RootsAt(lanes) + 4 * lanes; }
  static constexpr size_t WinsAt(int lanes) { return PlaysAt(lanes) + 4 * lanes; }
  static constexpr size_t Bytes(int lanes) { return (WinsAt(lanes) + 4 * lanes + 63) & ~size_t{63}; }

  int Lanes() const { return 1 << laneBits; }
  std::byte* Base() { return reinterpret_cast<std::byte*>(this); }
  const std::byte* Base() const { return reinterpret_cast<const std::byte*>(this); }
  Node* Nodes() const { return std::launder(reinterpret_cast<Node*>(const_cast<std::byte*>(Base()) + NODES_AT)); }
  // The arrays, at the offsets of `lanes` lanes: Lanes(), or the number a
  // walk knows every family of its tree to have.
  std::uint16_t* Columns(int lanes) { return reinterpret_cast<std::uint16_t*>(Base() + ColumnsAt(lanes)); }
  const std::uint16_t* Columns(int lanes) const {
    return reinterpret_cast<const std::uint16_t*>(Base() + ColumnsAt(lanes));
  }
  float* Ratios(int lanes) { return reinterpret_cast<float*>(Base() + RatiosAt(lanes)); }
  const float* Ratios(int lanes) const { return reinterpret_cast<const float*>(Base() + RatiosAt(lanes)); }
  float* Roots(int lanes) { return Ratios(lanes) + lanes; }
  const float* Roots(int lanes) const { return Ratios(lanes) + lanes; }
  std::int32_t* Plays(int lanes) { return reinterpret_cast<std::int32_t*>(Base() + PlaysAt(lanes)); }
  const std::int32_t* Plays(int lanes) const { return reinterpret_cast<const std::int32_t*>(Base() + PlaysAt(lanes)); }
  std::int32_t* Wins(int lanes) { return Plays(lanes) + lanes; }
  const std::int32_t* Wins(int lanes) const { return Plays(lanes) + lanes; }
  std::uint16_t* Columns() { return Columns(Lanes()); }
  const std::uint16_t* Columns() const { return Columns(Lanes()); }
  float* Ratios() { return Ratios(Lanes()); }
  const float* Ratios() const { return Ratios(Lanes()); }
  float* Roots() { return Roots(Lanes()); }
  const float* Roots() const { return Roots(Lanes()); }
  std::int32_t* Plays() { return Plays(Lanes()); }
  const std::int32_t* Plays() const { return Plays(Lanes()); }
  std::int32_t* Wins() { return Wins(Lanes()); }
  const std::int32_t* Wins() const { return Wins(Lanes()); }
};

inline Family* Node::In() const {
  const auto* first = reinterpret_cast<const std::byte*>(this - Slot());
  return std::launder(reinterpret_cast<Family*>(const_cast<std::byte*>(first - Family::NODES_AT)));
}

static_assert(sizeof(Node) == 8, "a Node object is one word");
static_assert(sizeof(Family) == Family::NODES_AT, "the Node objects follow the header");
static_assert(Family::RootsAt(4) == Family::RatiosAt(4) + 16 && Family::PlaysAt(8) == Family::RatiosAt(8) + 64 &&
                  Family::WinsAt(8) == Family::PlaysAt(8) + 32,
              "ratios, roots, plays and wins follow each other, a lane apart");
static_assert(Family::RatiosAt(4) == 64 && Family::Bytes(4) == 128, "four children in two lines");
static_assert(Family::ColumnsAt(8) + 16 <= 128 && Family::RatiosAt(8) == 128 && Family::Bytes(8) == 256,
              "eight children's Node objects and columns in two lines, their estimates in the third");

}  // namespace DropFour
