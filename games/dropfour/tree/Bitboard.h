#pragma once

#include <bit>
#include <cstdint>
#include <optional>
#include <utility>

#include "games/dropfour/Random.h"

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
// Drawing a column by depositing a bit into the open cells, and testing the
// four directions of lines in one vector register: the functions that do it
// are built for the instructions that takes, and called only on processors
// that run them fast (CanDeposit).
#define DROPFOUR_DEPOSITS 1
#define DROPFOUR_DEPOSIT_TARGET __attribute__((target("popcnt,bmi,bmi2,avx2")))
#else
#define DROPFOUR_DEPOSITS 0
#endif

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

// Whether this processor deposits bits into a mask, counts them and shifts
// the lanes of a 256-bit register by counts of their own, each in a few
// cycles: found once, at start-up. Processors whose deposit is
// microcoded, and builds for other targets, draw from a list instead; both
// make the same moves.
bool CanDeposit();

// A field of ROWS × COLUMNS with lines of four (diagonal ones as DIAGONALS
// says) as one word per side, in the field's own layout: column by column
// from the bottom row up, with an always-empty bit above each column so
// that no line runs from one column into the next. It is made only from a
// settled field, every piece resting on the one below and no line yet; then
// adding a column's bottom bit to the pieces carries into the column's
// lowest empty cell, for all columns at once, and any line is one that the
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
    for (int c = 0; c < COLUMNS; ++c) {
      std::uint64_t column = (occupied >> (c * ACROSS)) & COLUMN_CELLS;
      if ((column & (column + 1)) != 0) return std::nullopt;
    }
    board.pieces = CountBits(occupied);
    return board;
  }

  bool IsPlayersTurn() const { return isPlayersTurn; }
  void SwitchSide() { isPlayersTurn = !isPlayersTurn; }
  int PiecesNumber() const { return pieces; }
  bool ContainsEmptyCell() const { return pieces < ROWS * COLUMNS; }
  // The lowest empty cell of every open column, as bits.
  std::uint64_t OpenCells() const { return OpenCellsOf(sides[0] | sides[1]); }
  int PossibleDropCount() const { return CountBits(OpenCells()); }
  // The k-th open column, in ascending order.
  int OpenColumn(int k) const {
    std::uint64_t open = OpenCells();
    for (; k > 0; --k) open &= open - 1;
    return std::countr_zero(open) / ACROSS;
  }
  // The index-th open column, ascending, that is not among `tried` (bit c
  // for column c); −1 if there are not that many. The open cells of the
  // other columns lose their lowest cell `index` times, with no branch.
  int UntriedColumn(std::uint64_t tried, int index) const {
    std::uint64_t triedCells = 0;
    for (int c = 0; c < COLUMNS; ++c) triedCells |= (0 - ((tried >> c) & 1)) & (COLUMN_CELLS << (c * ACROSS));
    std::uint64_t cells = OpenCells() & ~triedCells;
    for (int k = 0; k < COLUMNS - 1; ++k) cells &= cells - static_cast<std::uint64_t>(k < index);
    return cells == 0 ? -1 : std::countr_zero(cells) / ACROSS;
  }
  // Whether the last drop made a line: tested when asked, since the walk
  // down a tree drops many pieces and asks only after the last.
  bool CheckForVictory() const { return last != 0 && AnyLine(sides[lastSide]); }
  std::uint64_t Pieces(bool players) const { return sides[players ? 0 : 1]; }
  // The bit of the last drop; −1 before the first.
  int LastBit() const { return last == 0 ? -1 : std::countr_zero(last); }

  // Drops a piece of the side to move into `column`, which must be open.
  void DropInColumn(int column) {
    std::uint64_t cells = COLUMN_CELLS << (column * ACROSS);
    last = ((sides[0] | sides[1]) + (std::uint64_t{1} << (column * ACROSS))) & cells;
    lastSide = isPlayersTurn ? 0 : 1;
    sides[lastSide] |= last;
    ++pieces;
  }

  // Random drops until a line or a full board: true when the local
  // player's side made the line or nobody did. The board is left as those
  // drops leave it, its side to move the one that made the line.
  bool PlayOut(Random& r) {
#if DROPFOUR_DEPOSITS
    if (CanDeposit()) return PlayOutByDeposit(r);
#endif
    return PlayOutFromList(r);
  }

  // The same playout, the k-th open column found in a list of the open
  // columns kept four bits each.
  bool PlayOutFromList(Random& r) {
    // Everything the loop touches is local, so it stays in registers: the
    // generator, the pieces of the side to move and of the other side.
    Random local = r;
    bool players = isPlayersTurn;
    std::uint64_t mover = sides[players ? 0 : 1], waiting = sides[players ? 1 : 0];
    std::uint64_t occupied = mover | waiting;
    std::uint64_t list = 0;
    int count = 0;
    for (int c = COLUMNS - 1; c >= 0; --c) {
      bool open = ((occupied >> (c * ACROSS)) & COLUMN_CELLS) != COLUMN_CELLS;
      list = open ? list << 4 | static_cast<std::uint64_t>(c) : list;
      count += open;
    }
    int placed = pieces;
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
      count -= full;
      made = AnyLine(mover);
      if (!made) {
        std::swap(mover, waiting);
        players = !players;
      }
    }
    r = local;
    Finish(players, mover, waiting, placed, cell);
    return !made || players;
  }

#if DROPFOUR_DEPOSITS
  // The same playout, the k-th open cell found by depositing bit k into the
  // open cells; each drop moves its column's open cell one up, or off the
  // board when the column fills. Only where CanDeposit says so.
  DROPFOUR_DEPOSIT_TARGET bool PlayOutByDeposit(Random& r) {
    Random local = r;
    bool players = isPlayersTurn;
    std::uint64_t mover = sides[players ? 0 : 1], waiting = sides[players ? 1 : 0];
    std::uint64_t open = OpenCellsOf(mover | waiting);
    int placed = pieces;
    std::uint64_t cell = 0;
    bool made = CheckForVictory();
    while (!made && open != 0) {
      int k = local.Below(static_cast<int>(_mm_popcnt_u64(open)));
      cell = _pdep_u64(std::uint64_t{1} << k, open);
      mover |= cell;
      open = (open + cell) & ALL_CELLS;
      ++placed;
      made = AnyLineByVector(mover);
      if (!made) {
        std::swap(mover, waiting);
        players = !players;
      }
    }
    r = local;
    Finish(players, mover, waiting, placed, cell);
    return !made || players;
  }
#endif

 private:
  static constexpr std::uint64_t COLUMN_CELLS = (std::uint64_t{1} << ROWS) - 1;
  static constexpr std::uint64_t BOTTOM = [] {
    std::uint64_t bottom = 0;
    for (int c = 0; c < COLUMNS; ++c) bottom |= std::uint64_t{1} << (c * ACROSS);
    return bottom;
  }();
  static constexpr std::uint64_t ALL_CELLS = BOTTOM * COLUMN_CELLS;

  // The carry of adding each column's bottom bit lands on its lowest empty
  // cell, or on the empty bit above a full column, which the mask drops.
  static std::uint64_t OpenCellsOf(std::uint64_t occupied) { return (occupied + BOTTOM) & ALL_CELLS; }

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

#if DROPFOUR_DEPOSITS
  // AnyLine with the four directions in the lanes of one register; a lane
  // shifted by 64 or more is 0, which leaves out the diagonals.
  DROPFOUR_DEPOSIT_TARGET static bool AnyLineByVector(std::uint64_t p) {
    constexpr long long OFF = 64;
    const __m256i steps = _mm256_setr_epi64x(1, ACROSS, DIAGONALS ? ACROSS + 1 : OFF, DIAGONALS ? ACROSS - 1 : OFF);
    const __m256i twice = _mm256_add_epi64(steps, steps);
    __m256i pieces = _mm256_set1_epi64x(static_cast<long long>(p));
    __m256i pairs = _mm256_and_si256(pieces, _mm256_srlv_epi64(pieces, steps));
    __m256i starts = _mm256_and_si256(pairs, _mm256_srlv_epi64(pairs, twice));
    return !_mm256_testz_si256(starts, starts);
  }
#endif

  // Keeps what a playout left: the side that moved last holds `mover`.
  void Finish(bool players, std::uint64_t mover, std::uint64_t waiting, int placed, std::uint64_t cell) {
    sides[players ? 0 : 1] = mover;
    sides[players ? 1 : 0] = waiting;
    isPlayersTurn = players;
    pieces = placed;
    if (cell != 0) {
      last = cell;
      lastSide = players ? 0 : 1;
    }
  }

  std::uint64_t sides[2] = {0, 0};  // the local player's pieces, the opponent's
  std::uint64_t last = 0;           // the cell of the last drop; none before the first
  int pieces = 0;
  int lastSide = 0;  // which of `sides` made the last drop
  bool isPlayersTurn = true;
};

}  // namespace DropFour
