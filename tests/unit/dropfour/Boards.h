#pragma once

// Fields drawn as pictures: one string per row, the top row first; 'X' is a
// piece of the local player (Blue), 'O' one of the opponent (Red), '.' empty.
#include <string>
#include <vector>

#include "games/dropfour/Field.h"

namespace DropFourTests {

using Picture = std::vector<std::string>;

inline DropFour::Field FromPicture(const Picture& rows, bool isPlayersTurn, int numPiecesToWin = 4,
                                   bool allowDiagonally = true) {
  int numRows = static_cast<int>(rows.size());
  int numColumns = static_cast<int>(rows[0].size());
  std::vector<std::vector<int>> cells(numColumns, std::vector<int>(numRows, DropFour::Field::Empty));
  int pieces = 0;
  for (int r = 0; r < numRows; ++r) {
    for (int c = 0; c < numColumns; ++c) {
      char mark = rows[r][c];
      if (mark == '.') continue;
      cells[c][r] = mark == 'X' ? DropFour::Field::Blue : DropFour::Field::Red;
      ++pieces;
    }
  }
  return DropFour::Field(numRows, numColumns, numPiecesToWin, allowDiagonally, isPlayersTurn, pieces, cells);
}

// A playout written out plainly: random drops one by one, each followed by
// the line test, until a line or a full field; true when the local player's
// side made the line or the field filled.
inline bool PlayOutOneByOne(DropFour::Field& field, DropFour::Random& r) {
  while (field.ContainsEmptyCell()) {
    field.DropInColumn(field.GetRandomMove(r));
    if (field.CheckForVictory()) return field.IsPlayersTurn();
    field.SwitchSide();
  }
  return true;
}

inline Picture ToPicture(const DropFour::Field& field) {
  Picture rows(field.NumRows(), std::string(field.NumColumns(), '.'));
  for (int r = 0; r < field.NumRows(); ++r)
    for (int c = 0; c < field.NumColumns(); ++c) {
      int v = field.Cell(c, r);
      if (v != DropFour::Field::Empty) rows[r][c] = v == DropFour::Field::Blue ? 'X' : 'O';
    }
  return rows;
}

}  // namespace DropFourTests
