#pragma once

#include <array>

namespace Bingo {

/// One player's card: five by five numbers with a mark on each cell. It marks
/// called numbers and counts complete lines (five rows, five columns, two
/// diagonals) one at a time.
class BingoBoard {
 public:
  static constexpr int SIZE = 5;
  /// Lines in counting order: rows 0 to 4, columns 0 to 4, the main
  /// diagonal, the anti-diagonal.
  static constexpr int LINES = 12;
  using Grid = std::array<std::array<int, SIZE>, SIZE>;

  /// Reads `numbers` [row][column] for as long as it lives, without copying;
  /// the caller keeps the grid alive.
  explicit BingoBoard(const Grid& numbers);

  void MarkNumber(int number);
  bool IsMarked(int row, int column) const { return marks[row][column]; }
  /// True when any line is complete, counted or not.
  bool IsBingo() const;
  /// Counts the first complete line not yet counted; false if there is none.
  bool CheckNewBingo();
  /// Whether line `line` (0 to 11, in counting order) has been counted.
  bool IsCounted(int line) const;

 private:
  bool CheckRow(int row) const;
  bool CheckColumn(int column) const;
  bool CheckDiagonal() const;
  bool CheckDiagonal1() const;
  bool CheckDiagonal2() const;

  const Grid& numbers;
  std::array<std::array<bool, SIZE>, SIZE> marks{};
  std::array<bool, SIZE> rowChecked{};
  std::array<bool, SIZE> colChecked{};
  bool diagonal1Checked = false;
  bool diagonal2Checked = false;
};

}  // namespace Bingo
