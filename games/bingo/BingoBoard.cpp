/*
 * Keeps the marks of a five by five card and finds its complete lines. MarkNumber sets marks, the
 * Check methods read them, and CheckNewBingo also remembers which lines it has already reported.
 * IsBingo ignores that memory, so it stays true once a line is complete.
 */
#include "games/bingo/BingoBoard.h"

namespace Bingo {

BingoBoard::BingoBoard(const Grid& numbers) : numbers(numbers) {}

void BingoBoard::MarkNumber(int number) {
  // Scans the whole grid, so a number that is not on the card changes nothing and a repeated call
  // does no harm.
  for (int row = 0; row < SIZE; ++row)
    for (int column = 0; column < SIZE; ++column)
      if (numbers[row][column] == number) marks[row][column] = true;
}

bool BingoBoard::IsBingo() const {
  for (int row = 0; row < SIZE; ++row)
    if (CheckRow(row)) return true;
  for (int column = 0; column < SIZE; ++column)
    if (CheckColumn(column)) return true;
  return CheckDiagonal();
}

// Reports one line per call, recording it in the same statement that returns true. A number that
// completes a row and a column therefore needs two calls to count both.
bool BingoBoard::CheckNewBingo() {
  for (int row = 0; row < SIZE; ++row)
    if (!rowChecked[row] && CheckRow(row)) return rowChecked[row] = true;
  for (int column = 0; column < SIZE; ++column)
    if (!colChecked[column] && CheckColumn(column)) return colChecked[column] = true;
  if (!diagonal1Checked && CheckDiagonal1()) return diagonal1Checked = true;
  if (!diagonal2Checked && CheckDiagonal2()) return diagonal2Checked = true;
  return false;
}

bool BingoBoard::IsCounted(int line) const {
  if (line < 0 || line >= LINES) return false;
  if (line < SIZE) return rowChecked[line];
  if (line < 2 * SIZE) return colChecked[line - SIZE];
  return line == 2 * SIZE ? diagonal1Checked : diagonal2Checked;
}

bool BingoBoard::CheckRow(int row) const {
  for (int column = 0; column < SIZE; ++column)
    if (!marks[row][column]) return false;
  return true;
}

bool BingoBoard::CheckColumn(int column) const {
  for (int row = 0; row < SIZE; ++row)
    if (!marks[row][column]) return false;
  return true;
}

bool BingoBoard::CheckDiagonal() const { return CheckDiagonal1() || CheckDiagonal2(); }

bool BingoBoard::CheckDiagonal1() const {
  for (int i = 0; i < SIZE; ++i)
    if (!marks[i][i]) return false;
  return true;
}

bool BingoBoard::CheckDiagonal2() const {
  for (int i = 0; i < SIZE; ++i)
    if (!marks[i][SIZE - 1 - i]) return false;
  return true;
}

}  // namespace Bingo
