/*
 * Builds the drop game's field from given cells and holds its slower line test. The constructor
 * fills the bitsets first, because the lowest empty rows are read back from them; PrepareLineMasks
 * then derives the shifts and windows for the line test on one-word boards. Larger boards skip
 * those masks and walk cell by cell in LineInWords.
 */
#include "games/dropfour/Field.h"

namespace DropFour {

Field::Field(int numRows, int numColumns, int numPiecesToWin, bool allowDiagonally, bool isPlayersTurn,
             int piecesNumber, const std::vector<std::vector<int>>& field)
    : numRows(numRows),
      numColumns(numColumns),
      numPiecesToWin(numPiecesToWin),
      allowDiagonally(allowDiagonally),
      numBits(std::max(0, (numRows + 1) * numColumns)),
      words(std::max(1, (numBits + 63) / 64)),
      sides(static_cast<size_t>(2 * words), 0),
      isPlayersTurn(isPlayersTurn),
      piecesNumber(piecesNumber) {
  for (int c = 0; c < numColumns && c < static_cast<int>(field.size()); ++c)
    for (int r = 0; r < numRows && r < static_cast<int>(field[c].size()); ++r) Set(c, r, field[c][r]);
  columnState.assign(static_cast<size_t>(2 * std::max(0, numColumns)), -1);
  for (int c = 0; c < numColumns; ++c) {
    columnState[c] = LowestEmptyFrom(c, numRows - 1);
    if (columnState[c] >= 0) OpenList()[openColumns++] = c;
  }
  PrepareLineMasks();
}

void Field::PrepareLineMasks() {
  // No run is longer than the field's larger side.
  linesFit = numRows >= 1 && numColumns >= 1 && numPiecesToWin >= 1 &&
             numPiecesToWin <= std::max(numRows, numColumns);
  if (!linesFit || words > 1) return;
  // Four to win gives binary 1111. Shifting a 64-bit word by 64 is undefined, hence the separate
  // case.
  columnWindow = numPiecesToWin >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << numPiecesToWin) - 1;
  // Bit distance to the next column on the same row, one row up and one row down: 7, 8 and 6 on
  // six rows.
  const int steps[3] = {numRows + 1, numRows + 2, numRows};
  for (int d = 0; d < 3; ++d) {
    lineSpans[d] = (numPiecesToWin - 1) * steps[d];
    // A window wider than the word finds nothing: no starts, no shifts.
    if (lineSpans[d] > 63) continue;
    for (int j = 0; j < numPiecesToWin; ++j) lineStarts[d] |= std::uint64_t{1} << (j * steps[d]);
    doublings = 0;
    // For four in a row covered goes 1, 2, 4, so across a six-row board the shifts are 7 and 14;
    // three in a row takes 7 and 7.
    for (int covered = 1; covered < numPiecesToWin; ++doublings) {
      int more = std::min(covered, numPiecesToWin - covered);
      lineShifts[d][doublings] = more * steps[d];
      covered += more;
    }
  }
}

void Field::Set(int column, int row, int value) {
  if (value != Blue && value != Red) return;
  int bit = Bit(column, row);
  sides[(value == Blue ? 0 : words) + (bit >> 6)] |= std::uint64_t{1} << (bit & 63);
}

std::map<int, int> Field::GetPossibleCells() const {
  std::map<int, int> out;
  for (int i = 0; i < openColumns; ++i) out[OpenList()[i]] = columnState[OpenList()[i]];
  return out;
}

std::vector<int> Field::GetPossibleDrops() const { return std::vector<int>(OpenList(), OpenList() + openColumns); }

int Field::GetRandomMove() const {
  if (openColumns == 0) return -1;
  Random r = Random::Fresh();
  return GetRandomMove(r);
}

// Counting outward from the last drop until the run breaks, the vertical run
// downward only.
bool Field::LineInWords(int bit) const {
  int v = PieceAt(bit);
  if (v == Empty) return false;
  const std::uint64_t* pieces = sides.data() + (v == Blue ? 0 : words);
  int needed = numPiecesToWin - 1;
  // Both directions add to one run, so a piece that fills a gap counts: two on one side and one on
  // the other make the 3 neighbours that four in a row needs.
  auto reaches = [&](int step, bool bothWays) {
    int run = 0;
    while (run < needed && Holds(pieces, bit - (run + 1) * step)) ++run;
    for (int ahead = 1; bothWays && run < needed && Holds(pieces, bit + ahead * step); ++ahead) ++run;
    return run >= needed;
  };
  if (reaches(1, false) || reaches(numRows + 1, true)) return true;
  return allowDiagonally && (reaches(numRows + 2, true) || reaches(numRows, true));
}

Field Field::Clone() const {
  // The last drop goes back to column 0, row 0, so CheckForVictory tells nothing useful until a
  // piece is dropped into the copy.
  Field copy(*this);
  copy.dropColumn = copy.dropRow = 0;
  return copy;
}

}  // namespace DropFour
