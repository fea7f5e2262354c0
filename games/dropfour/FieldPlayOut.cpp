#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>

#include "games/dropfour/Field.h"

namespace DropFour {
namespace {

// Whether the pieces `p` hold a line of four through `bit` on a one-word
// board of ROWS rows: down the column from `bit`, across, and along the two
// diagonals. The same shifts as Field::CheckForVictory, as constants.
template <int ROWS, bool DIAGONALS>
bool LineOfFourThrough(std::uint64_t p, int bit) {
  constexpr int ACROSS = ROWS + 1;
  bool line = (bit >= 3) & (((p >> std::max(bit - 3, 0)) & 0xF) == 0xF);
  auto along = [p, bit](int step) {
    std::uint64_t full = p & (p >> step);
    full &= full >> (2 * step);
    std::uint64_t one = 1;
    std::uint64_t starts = one | one << step | one << (2 * step) | one << (3 * step);
    int shift = bit - 3 * step;
    std::uint64_t around = (starts << std::max(shift, 0)) >> std::max(-shift, 0);
    return (full & around) != 0;
  };
  line |= along(ACROSS);
  if constexpr (DIAGONALS) line |= along(ACROSS + 1) | along(ACROSS - 1);
  return line;
}

// Whether the pieces `p` hold a line of four anywhere on a one-word board
// of ROWS rows. The always-empty bit above each column keeps runs from
// passing from one column into the next.
template <int ROWS, bool DIAGONALS>
bool AnyLineOfFour(std::uint64_t p) {
  constexpr int ACROSS = ROWS + 1;
  auto along = [p](int step) {
    std::uint64_t pairs = p & (p >> step);
    return (pairs & (pairs >> (2 * step))) != 0;
  };
  bool line = along(1) | along(ACROSS);
  if constexpr (DIAGONALS) line |= along(ACROSS + 1) | along(ACROSS - 1);
  return line;
}

// The open columns of a playout are a list of four-bit entries: the column
// at index k, and the list without it.
constexpr int EntryAt(std::uint64_t open, int k) { return static_cast<int>((open >> (4 * k)) & 0xF); }
constexpr std::uint64_t WithoutEntry(std::uint64_t open, int k) {
  std::uint64_t before = (std::uint64_t{1} << (4 * k)) - 1;
  return (open & before) | ((open >> 4) & ~before);
}

}  // namespace

bool Field::PlayOut(Random& r) {
  // The sized loops rely on the open list being empty only on a full
  // field, which holds while piecesNumber counts the pieces.
  bool sized = words == 1 && linesFit && numPiecesToWin == 4 && std::popcount(sides[0] | sides[1]) == piecesNumber;
  if (sized && numRows == 4 && numColumns == 4)
    return allowDiagonally ? PlayOutSized<4, 4, true>(r) : PlayOutSized<4, 4, false>(r);
  if (sized && numRows == 6 && numColumns == 7)
    return allowDiagonally ? PlayOutSized<6, 7, true>(r) : PlayOutSized<6, 7, false>(r);
  while (ContainsEmptyCell()) {
    // A field built with fewer pieces counted than it holds runs out of
    // open columns before its count says it is full: it ends as a full one.
    int column = GetRandomMove(r);
    if (column < 0) break;
    DropInColumn(column);
    if (CheckForVictory()) return isPlayersTurn;
    SwitchSide();
  }
  return true;
}

template <int ROWS, int COLUMNS, bool DIAGONALS>
bool Field::PlayOutSized(Random& r) {
  constexpr int ACROSS = ROWS + 1;
  // Everything the loop touches is local, so it stays in registers: the
  // generator, the pieces of the side to move and of the other side.
  Random local = r;
  bool players = isPlayersTurn;
  std::uint64_t mover = sides[players ? 0 : 1];
  std::uint64_t waiting = sides[players ? 1 : 0];
  // The bit of each column's lowest empty cell; a full column's is the
  // always-empty bit above it.
  int next[COLUMNS];
  // Whether the field is settled, for the faster of the two loops below.
  bool settled = !AnyLineOfFour<ROWS, DIAGONALS>(mover) && !AnyLineOfFour<ROWS, DIAGONALS>(waiting);
  for (int c = 0; c < COLUMNS; ++c) {
    next[c] = c * ACROSS + ROWS - 1 - columnState[c];
    settled &= ((mover | waiting) >> next[c] & ((std::uint64_t{1} << (c * ACROSS + ROWS - next[c])) - 1)) == 0;
  }
  // The open columns in ascending order, four bits each, so that dropping
  // the column drawn at index k when it fills is a few shifts.
  static_assert(COLUMNS <= 16);
  std::uint64_t open = 0;
  int count = openColumns;
  for (int i = count - 1; i >= 0; --i) open = open << 4 | static_cast<std::uint64_t>(OpenList()[i]);
  int placed = piecesNumber;
  int column = -1;
  int bit = 0;
  bool line = false;
  // A field whose pieces all rest on the ones below, with no line yet:
  // each drop lands on the lowest empty cell of its column, found by
  // carrying a bit up the column's run of pieces, and any line is one the
  // last drop made, so the whole board is tested at once.
  auto playSettled = [&] {
    std::uint64_t occupied = mover | waiting;
    std::uint64_t cell = 0;
    constexpr std::uint64_t COLUMN_CELLS = (std::uint64_t{1} << ROWS) - 1;
    while (placed < ROWS * COLUMNS) {
      int k = local.Below(count);
      column = EntryAt(open, k);
      int base = column * ACROSS;
      cell = (occupied + (std::uint64_t{1} << base)) & (COLUMN_CELLS << base);
      mover |= cell;
      occupied |= cell;
      ++placed;
      bool full = (cell >> (base + ROWS - 1)) & 1;
      open = full ? WithoutEntry(open, k) : open;
      count -= full;
      if (AnyLineOfFour<ROWS, DIAGONALS>(mover)) {
        line = true;
        break;
      }
      std::swap(mover, waiting);
      players = !players;
    }
    if (cell != 0) bit = std::countr_zero(cell);
    for (int c = 0; c < COLUMNS; ++c) next[c] = c * ACROSS + std::countr_one(occupied >> (c * ACROSS));
  };
  // Any other field: drops land on the lowest empty cell below the pieces
  // that hang over it, and only lines through a new drop count.
  auto playAnyField = [&] {
    while (placed < ROWS * COLUMNS) {
      int k = local.Below(count);
      column = EntryAt(open, k);
      bit = next[column];
      mover |= std::uint64_t{1} << bit;
      ++placed;
      next[column] = bit + 1 + std::countr_one((mover | waiting) >> (bit + 1));
      bool full = next[column] == column * ACROSS + ROWS;
      open = full ? WithoutEntry(open, k) : open;
      count -= full;
      if (LineOfFourThrough<ROWS, DIAGONALS>(mover, bit)) {
        line = true;
        break;
      }
      std::swap(mover, waiting);
      players = !players;
    }
  };
  if (settled)
    playSettled();
  else
    playAnyField();
  r = local;
  sides[players ? 0 : 1] = mover;
  sides[players ? 1 : 0] = waiting;
  isPlayersTurn = players;
  piecesNumber = placed;
  if (column >= 0) {
    dropColumn = column;
    dropRow = ROWS - 1 - (bit - column * ACROSS);
  }
  for (int c = 0; c < COLUMNS; ++c) columnState[c] = ROWS - 1 - (next[c] - c * ACROSS);
  for (int i = 0; i < count; ++i) OpenList()[i] = EntryAt(open, i);
  openColumns = count;
  return !line || players;
}

}  // namespace DropFour
