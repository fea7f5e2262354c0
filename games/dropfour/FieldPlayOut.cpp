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
    std::uint64_t starts = 1 | std::uint64_t{1} << step | std::uint64_t{1} << (2 * step) | std::uint64_t{1} << (3 * step);
    int shift = bit - 3 * step;
    std::uint64_t around = (starts << std::max(shift, 0)) >> std::max(-shift, 0);
    return (full & around) != 0;
  };
  line |= along(ACROSS);
  if constexpr (DIAGONALS) line |= along(ACROSS + 1) | along(ACROSS - 1);
  return line;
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
    DropInColumn(GetRandomMove(r));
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
  for (int c = 0; c < COLUMNS; ++c) next[c] = c * ACROSS + ROWS - 1 - columnState[c];
  int open[COLUMNS];
  int count = openColumns;
  std::copy_n(OpenList(), count, open);
  int placed = piecesNumber;
  int column = -1;
  int bit = 0;
  bool line = false;
  while (placed < ROWS * COLUMNS) {
    column = open[local.Below(count)];
    bit = next[column];
    mover |= std::uint64_t{1} << bit;
    ++placed;
    next[column] = bit + 1 + std::countr_one((mover | waiting) >> (bit + 1));
    if (next[column] == column * ACROSS + ROWS) count = static_cast<int>(std::remove(open, open + count, column) - open);
    if (LineOfFourThrough<ROWS, DIAGONALS>(mover, bit)) {
      line = true;
      break;
    }
    std::swap(mover, waiting);
    players = !players;
  }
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
  std::copy_n(open, count, OpenList());
  openColumns = count;
  return !line || players;
}

}  // namespace DropFour
