#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "games/tictactoe/UltimateBoard.h"

namespace TicTacToe {

/// The large board as the search plays it: each side's cells of each small
/// board as nine bits, which small boards are still open, which each side
/// has won, and whose turn it is. Copying it is a few dozen bytes and a move
/// allocates nothing, so a search copies and plays it millions of times.
///
/// A move is a number from 0 to 80: the small board times nine plus the
/// cell's index (the cell number minus one). A move may go to any free cell
/// of any open small board. A mover's line on a small board wins it, a full
/// small board without one is drawn; the mover's line of won small boards
/// wins the match, and so does deciding the last open small board without
/// any line, as the match ends then with its last mover as the winner.
class CompactBoard {
 public:
  static constexpr int MOVES = PLACES * PLACES;
  static constexpr std::uint16_t ALL = (1u << PLACES) - 1;
  /// The sides, as indexes: X moves first.
  static constexpr int X = 0;
  static constexpr int O = 1;
  static constexpr int NOBODY = -1;

  /// The position an UltimateBoard holds, with `toMove` (X or O) to move.
  /// Its small boards' results are taken as recorded, not derived again.
  static CompactBoard From(const UltimateBoard& board, BlockStatus toMove);

  /// Whether the places set in `mask`, nine bits in reading order, hold a line.
  static bool IsLine(std::uint16_t mask) { return LINE_MASKS[mask & ALL]; }

  int ToMove() const { return toMove; }
  int Winner() const { return winner; }
  bool IsOver() const { return winner != NOBODY || open == 0; }
  std::uint16_t Cells(int side, int board) const { return cells[side][board]; }
  std::uint16_t Open() const { return open; }
  std::uint16_t Won(int side) const { return won[side]; }

  /// The free cells of small board `board` as nine bits; none when it is
  /// decided.
  std::uint16_t Free(int board) const {
    return ((open >> board) & 1) ? static_cast<std::uint16_t>(~(cells[X][board] | cells[O][board]) & ALL) : 0;
  }
  /// How many moves the side to move has; none once the match is over.
  int MoveCount() const {
    if (winner != NOBODY) return 0;
    int count = 0;
    for (int b = 0; b < PLACES; ++b) count += std::popcount(Free(b));
    return count;
  }
  /// The k-th move (0 to MoveCount() − 1) in ascending order.
  int MoveAt(int k) const {
    for (int b = 0; b < PLACES; ++b) {
      unsigned free = Free(b);
      int here = std::popcount(free);
      if (k < here) {
        for (; k > 0; --k) free &= free - 1;
        return b * PLACES + std::countr_zero(free);
      }
      k -= here;
    }
    return -1;
  }
  /// The moves as bits of two words: moves 0 to 63, then 64 to 80.
  std::array<std::uint64_t, 2> MoveMask() const {
    std::array<std::uint64_t, 2> mask{};
    if (winner != NOBODY) return mask;
    for (int b = 0; b < PLACES; ++b) {
      int first = b * PLACES;
      std::uint64_t free = Free(b);
      mask[0] |= first < 64 ? free << first : 0;
      mask[1] |= first + PLACES > 64 ? (first >= 64 ? free << (first - 64) : free >> (64 - first)) : 0;
    }
    return mask;
  }
  /// Whether `move` is one the side to move may play.
  bool Allows(int move) const {
    return move >= 0 && move < MOVES && winner == NOBODY && ((Free(move / PLACES) >> (move % PLACES)) & 1);
  }

  /// A move that wins the match for the side to move at once, or −1: a
  /// line on a small board that completes a line of won small boards, or
  /// any move that decides the last open small board.
  int WinningMove() const {
    if (winner != NOBODY) return -1;
    int me = toMove;
    unsigned targets = COMPLETIONS[won[me]] & open;
    if (std::popcount(open) == 1) {
      int last = std::countr_zero(open);
      unsigned free = Free(last);
      unsigned lines = COMPLETIONS[cells[me][last]] & free;
      if (lines != 0) return last * PLACES + std::countr_zero(lines);
      return std::popcount(free) == 1 ? last * PLACES + std::countr_zero(free) : -1;
    }
    for (; targets != 0; targets &= targets - 1) {
      int b = std::countr_zero(targets);
      unsigned lines = COMPLETIONS[cells[me][b]] & Free(b);
      if (lines != 0) return b * PLACES + std::countr_zero(lines);
    }
    return -1;
  }

  /// Plays `move`, which Allows, for the side to move, and hands the turn over.
  void Play(int move) {
    int board = move / PLACES;
    std::uint16_t bit = static_cast<std::uint16_t>(1u << board);
    std::uint16_t& mine = cells[toMove][board];
    mine |= static_cast<std::uint16_t>(1u << (move % PLACES));
    if (IsLine(mine)) {
      won[toMove] |= bit;
      open &= static_cast<std::uint16_t>(~bit);
      if (IsLine(won[toMove]) || open == 0) winner = toMove;
    } else if ((mine | cells[toMove ^ 1][board]) == ALL) {
      open &= static_cast<std::uint16_t>(~bit);
      if (open == 0) winner = toMove;
    }
    toMove ^= 1;
  }

 private:
  static constexpr std::array<bool, 512> LINE_MASKS = [] {
    std::array<bool, 512> lines{};
    for (unsigned mask = 0; mask < 512; ++mask)
      for (const auto& line : LINES)
        if (((mask >> line[0]) & (mask >> line[1]) & (mask >> line[2]) & 1) != 0) lines[mask] = true;
    return lines;
  }();

  // For each set of places, the free places that would complete a line.
  static constexpr std::array<std::uint16_t, 512> COMPLETIONS = [] {
    std::array<std::uint16_t, 512> completions{};
    for (unsigned mask = 0; mask < 512; ++mask)
      for (unsigned place = 0; place < PLACES; ++place)
        if (((mask >> place) & 1) == 0 && LINE_MASKS[mask | (1u << place)])
          completions[mask] |= static_cast<std::uint16_t>(1u << place);
    return completions;
  }();

  std::array<std::array<std::uint16_t, PLACES>, 2> cells{};
  std::uint16_t open = ALL;
  std::array<std::uint16_t, 2> won{};
  int toMove = X;
  int winner = NOBODY;
};

}  // namespace TicTacToe
