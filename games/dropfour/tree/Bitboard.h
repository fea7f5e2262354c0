#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <utility>

#include "games/dropfour/Random.h"

namespace DropFour {

// The number of set bits, without a call into the library on targets whose
// default instruction set has no instruction for it.
constexpr int CountBits(std::uint64_t x) {
#if defined(__POPCNT__) || defined(__ARM_NEON)
  return std::popcount(x);
#else
  x -= (x >> 1) & 0x5555555555555555ull;
  x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((x * 0x0101010101010101ull) >> 56);
#endif
}

// A field of ROWS × COLUMNS with lines of four (diagonal ones as DIAGONALS
// says) as one word per side, in the field's own layout: column by column
// from the bottom row up, with an always-empty bit above each column so
// that no line runs from one column into the next. It is made only from a
// settled field, every piece resting on the one below and no line yet; then
// a drop lands where one add and a mask put it, and any line is one that the
// last drop made, so the whole board is tested at once. The search plays
// its iterations and playouts on copies of it.
template <int ROWS, int COLUMNS, bool DIAGONALS>
class Bitboard {
 public:
  static constexpr int ACROSS = ROWS + 1;
  static_assert(ACROSS * COLUMNS <= 64 && COLUMNS <= 16, "one word, and a column in four bits");

  // The board with these pieces and side to move, or none if the pieces
  // are not settled or already hold a line.
  static std::optional<Bitboard> From(std::uint64_t players, std::uint64_t opponents, bool isPlayersTurn) {
    Bitboard board;
    board.sides[0] = players;
    board.sides[1] = opponents;
    board.isPlayersTurn = isPlayersTurn;
    std::uint64_t occupied = players | opponents;
    if ((occupied & ~ALL_CELLS) != 0 || AnyLine(players) || AnyLine(opponents)) return std::nullopt;
    for (int c = COLUMNS - 1; c >= 0; --c) {
      std::uint64_t column = (occupied >> (c * ACROSS)) & COLUMN_CELLS;
      if ((column & (column + 1)) != 0) return std::nullopt;
      if (column == COLUMN_CELLS) continue;
      board.open = board.open << 4 | static_cast<std::uint64_t>(c);
      board.openMask |= 1u << c;
      ++board.openCount;
    }
    board.pieces = CountBits(occupied);
    return board;
  }

  bool IsPlayersTurn() const { return isPlayersTurn; }
  void SwitchSide() { isPlayersTurn = !isPlayersTurn; }
  int PiecesNumber() const { return pieces; }
  bool ContainsEmptyCell() const { return pieces < ROWS * COLUMNS; }
  int PossibleDropCount() const { return openCount; }
  // The k-th open column, in ascending order.
  int OpenColumn(int k) const { return static_cast<int>((open >> (4 * k)) & 0xF); }
  // Whether the last drop made a line: tested when asked, since the walk
  // down a tree drops many pieces and asks only after the last.
  bool CheckForVictory() const { return lastBit >= 0 && AnyLine(sides[lastSide]); }
  std::uint64_t Pieces(bool players) const { return sides[players ? 0 : 1]; }
  // The bit of the last drop; −1 before the first.
  int LastBit() const { return lastBit; }

  // Drops a piece of the side to move into `column`, which must be open.
  void DropInColumn(int column) {
    if (Place(column)) Close(CountBits(openMask & ((1u << column) - 1)), column);
  }

  // Random drops until a line or a full board: true when the local
  // player's side made the line or nobody did. The board is left as those
  // drops leave it, its side to move the one that made the line.
  bool PlayOut(Random& r) {
    // Everything the loop touches is local, so it stays in registers: the
    // generator, the pieces of the side to move and of the other side.
    Random local = r;
    bool players = isPlayersTurn;
    std::uint64_t mover = sides[players ? 0 : 1], waiting = sides[players ? 1 : 0];
    std::uint64_t occupied = mover | waiting;
    std::uint64_t list = open;
    std::uint32_t mask = openMask;
    int count = openCount, placed = pieces;
    std::uint64_t cell = 0;
    bool made = CheckForVictory();
    while (!made && placed < ROWS * COLUMNS) {
      int k = local.Below(count);
      int column = static_cast<int>((list >> (4 * k)) & 0xF);
      int base = column * ACROSS;
      std::uint64_t cells = COLUMN_CELLS << base;
      cell = (occupied + (std::uint64_t{1} << base)) & cells;
      mover |= cell;
      occupied |= cell;
      ++placed;
      bool full = (occupied & cells) == cells;
      std::uint64_t before = (std::uint64_t{1} << (4 * k)) - 1;
      list = full ? (list & before) | ((list >> 4) & ~before) : list;
      mask &= full ? ~(1u << column) : ~0u;
      count -= full;
      made = AnyLine(mover);
      if (!made) {
        std::swap(mover, waiting);
        players = !players;
      }
    }
    r = local;
    sides[players ? 0 : 1] = mover;
    sides[players ? 1 : 0] = waiting;
    isPlayersTurn = players;
    open = list;
    openMask = mask;
    openCount = count;
    pieces = placed;
    if (cell != 0) {
      lastBit = std::countr_zero(cell);
      lastSide = players ? 0 : 1;
    }
    return !made || players;
  }

 private:
  static constexpr std::uint64_t COLUMN_CELLS = (std::uint64_t{1} << ROWS) - 1;
  static constexpr std::uint64_t BOTTOM = [] {
    std::uint64_t bottom = 0;
    for (int c = 0; c < COLUMNS; ++c) bottom |= std::uint64_t{1} << (c * ACROSS);
    return bottom;
  }();
  static constexpr std::uint64_t ALL_CELLS = BOTTOM * COLUMN_CELLS;

  // Whether `p` holds four in a row anywhere: up, across and, with
  // DIAGONALS, along both diagonals.
  static bool AnyLine(std::uint64_t p) {
    // The starts of the runs of four along a direction, as bits.
    auto along = [p](int step) {
      std::uint64_t pairs = p & (p >> step);
      return pairs & (pairs >> (2 * step));
    };
    std::uint64_t starts = along(1) | along(ACROSS);
    if constexpr (DIAGONALS) starts |= along(ACROSS + 1) | along(ACROSS - 1);
    return starts != 0;
  }

  // Drops into `column`: the carry of an add past the column's run of
  // pieces is the new piece. True when that fills the column.
  bool Place(int column) {
    std::uint64_t occupied = sides[0] | sides[1];
    std::uint64_t cells = COLUMN_CELLS << (column * ACROSS);
    std::uint64_t cell = (occupied + (std::uint64_t{1} << (column * ACROSS))) & cells;
    lastSide = isPlayersTurn ? 0 : 1;
    sides[lastSide] |= cell;
    ++pieces;
    lastBit = std::countr_zero(cell);
    return ((occupied | cell) & cells) == cells;
  }

  // Takes the k-th open column, `column`, off the list.
  void Close(int k, int column) {
    std::uint64_t before = (std::uint64_t{1} << (4 * k)) - 1;
    open = (open & before) | ((open >> 4) & ~before);
    openMask &= ~(1u << column);
    --openCount;
  }

  std::uint64_t sides[2] = {0, 0};  // the local player's pieces, the opponent's
  std::uint64_t open = 0;           // the open columns, ascending, four bits each
  std::uint32_t openMask = 0;       // the same as bits
  int openCount = 0;
  int pieces = 0;
  int lastBit = -1;
  int lastSide = 0;  // which of `sides` made the last drop
  bool isPlayersTurn = true;
};

}  // namespace DropFour
