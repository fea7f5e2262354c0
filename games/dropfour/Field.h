#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "games/dropfour/Random.h"

namespace DropFour {

// The board of the drop game: cells indexed [column, row], row 0 at the top,
// columns filling from the bottom row up; the side that drops next; the line
// test around the last drop (for the search) and the physical one over the
// pieces on screen (for the match). The search copies and plays it millions
// of times a second, so its moves and line test are inline and allocate
// nothing.
class Field {
 public:
  // Cell values. A piece dropped while it is the local player's turn holds
  // Blue, the opponent's Red, whatever colours the screen shows them in.
  enum Piece : int { Empty = 0, Blue = 1, Red = 2 };

  // An empty field whose side to move is the current match's turn now.
  // This constructor, SwitchPlayer and CheckForWinner read the match's shared
  // turn flag or its pieces on screen: they come with the game's library
  // (FieldOnScreen.cpp), not with the rules.
  Field(int numRows, int numColumns, int numPiecesToWin, bool allowDiagonally);
  // A field with these values; the cells, given as [column][row], are copied.
  Field(int numRows, int numColumns, int numPiecesToWin, bool allowDiagonally, bool isPlayersTurn,
        int piecesNumber, const std::vector<std::vector<int>>& field);

  int NumRows() const { return numRows; }
  int NumColumns() const { return numColumns; }
  bool IsPlayersTurn() const { return isPlayersTurn; }
  int PiecesNumber() const { return piecesNumber; }
  int NumPiecesToWin() const { return numPiecesToWin; }
  bool AllowsDiagonals() const { return allowDiagonally; }
  int Cell(int column, int row) const { return PieceAt(Bit(column, row)); }

  // For every column with an empty cell, in ascending order, its lowest empty row.
  std::map<int, int> GetPossibleCells() const;
  // The columns with an empty cell, ascending.
  std::vector<int> GetPossibleDrops() const;
  // How many columns GetPossibleDrops would list.
  int PossibleDropCount() const { return openColumns; }
  // The columns GetPossibleDrops lists, without a copy; changed by a drop.
  std::span<const int> OpenColumns() const { return {OpenList(), static_cast<size_t>(openColumns)}; }
  int OpenColumn(int k) const { return OpenList()[k]; }
  // A side's pieces as one word, column by column from the bottom row up
  // with an always-empty bit above each column, on fields of up to 64 bits
  // (0 on larger ones).
  std::uint64_t Pieces(bool players) const { return words == 1 ? sides[players ? 0 : 1] : 0; }
  // A possible drop drawn with a new generator, or −1 if there is none.
  int GetRandomMove() const;
  // A possible drop drawn with `r`, or −1 if there is none.
  int GetRandomMove(Random& r) const { return openColumns == 0 ? -1 : OpenList()[r.Below(openColumns)]; }

  // Drops a piece of the side to move into the lowest empty cell of `col`
  // and returns its row; −1, changing nothing, if the column is full.
  int DropInColumn(int col) {
    if (col < 0 || col >= numColumns) return -1;
    int r = columnState[col];
    if (r < 0) return -1;
    int bit = Bit(col, r);
    sides[(isPlayersTurn ? 0 : words) + (bit >> 6)] |= std::uint64_t{1} << (bit & 63);
    dropRow = r;
    dropColumn = col;
    ++piecesNumber;
    // The next empty cell up the column: above the run of pieces right over
    // the new one, which the empty bit above the column ends.
    columnState[col] = words == 1 ? r - 1 - std::countr_one((sides[0] | sides[1]) >> (bit + 1))
                                  : LowestEmptyFrom(col, r - 1);
    if (columnState[col] < 0) {
      // The column leaves the open list, which stays in ascending order.
      int* open = OpenList();
      openColumns = static_cast<int>(std::remove(open, open + openColumns, col) - open);
    }
    return r;
  }
  // Toggles the side to move and gives the current match's turn to it.
  void SwitchPlayer();
  // Toggles the side to move of a working copy, leaving the shared flag alone.
  void SwitchSide() { isPlayersTurn = !isPlayersTurn; }

  // Whether the side to move has a line among the pieces on screen: ray casts
  // from each of its pieces over the colliders on its layer (8 for the local
  // player, 9 for the opponent).
  bool CheckForWinner() const;
  // Whether the piece of the last drop into this object completes a line.
  bool CheckForVictory() const {
    if (!linesFit) return false;
    int bit = Bit(dropColumn, dropRow);
    if (words > 1) return LineInWords(bit);
    // Without branches on where the piece lies: in random playouts they
    // would go either way.
    std::uint64_t blue = sides[0], red = sides[1];
    bool isBlue = (blue >> bit) & 1, isRed = (red >> bit) & 1;
    std::uint64_t pieces = isBlue ? blue : red;
    // Up the column only the window that ends at the last drop counts, so
    // the pieces below it and never those above.
    int below = numPiecesToWin - 1;
    bool line = (bit >= below) & (((pieces >> std::max(bit - below, 0)) & columnWindow) == columnWindow);
    line |= LineAcross(pieces, bit, 0);
    if (allowDiagonally) {
      line |= LineAcross(pieces, bit, 1);
      line |= LineAcross(pieces, bit, 2);
    }
    return (isBlue | isRed) & line;
  }
  bool ContainsEmptyCell() const { return piecesNumber < numRows * numColumns; }
  // Random drops drawn with `r`, the side switching after each, until one
  // completes a line or the field is full. True when the local player's
  // side made the line or the field filled without one; the field is left
  // as those drops leave it, its side to move the one that made the line.
  bool PlayOut(Random& r);

  // An independent copy, with no last drop of its own.
  Field Clone() const;
  // Makes `copy` what Clone would return, reusing its storage.
  void CloneInto(Field& copy) const {
    copy = *this;
    copy.dropColumn = copy.dropRow = 0;
  }

 private:
  // Each side's pieces are a bitset over the cells, column by column from
  // the bottom row up, with one always-empty bit above each column so that
  // lines cannot run from one column into the next. Up a column is one bit,
  // across numRows + 1 bits. Boards of up to 64 bits (a 6×7 board takes 49)
  // test lines with a few shifts of one word.
  int Bit(int column, int row) const { return column * (numRows + 1) + numRows - 1 - row; }
  bool Holds(const std::uint64_t* side, int bit) const {
    return bit >= 0 && bit < numBits && ((side[bit >> 6] >> (bit & 63)) & 1);
  }
  int PieceAt(int bit) const {
    return Holds(sides.data(), bit) ? Blue : Holds(sides.data() + words, bit) ? Red : Empty;
  }
  void Set(int column, int row, int value);
  int LowestEmptyFrom(int column, int row) const {
    while (row >= 0 && Cell(column, row) != Empty) --row;
    return row;
  }
  int* OpenList() { return columnState.data() + numColumns; }
  const int* OpenList() const { return columnState.data() + numColumns; }
  void PrepareLineMasks();

  // Whether one of the windows of numPiecesToWin cells along direction `d`
  // (across, or a diagonal) that hold `bit` is all `pieces`; none if the
  // window is wider than the word (no starts then). Bit q of `full` is set
  // when the window that starts at q is; doubling the covered length takes
  // a few shifts for any length (two for four in a row).
  bool LineAcross(std::uint64_t pieces, int bit, int d) const {
    std::uint64_t full = pieces;
    for (int i = 0; i < doublings; ++i) full &= full >> lineShifts[d][i];
    int shift = bit - lineSpans[d];
    std::uint64_t around = (lineStarts[d] << std::max(shift, 0)) >> std::max(-shift, 0);
    return (full & around) != 0;
  }
  // The same for boards of more than one word, cell by cell.
  bool LineInWords(int bit) const;
  // PlayOut on a one-word Board of this field's size: false, changing
  // nothing, if the field does not fit it; else `result` is the playout's.
  template <class Board>
  bool PlayOutOn(Random& r, bool& result);

  int numRows;
  int numColumns;
  int numPiecesToWin;
  bool allowDiagonally = true;
  int numBits;
  int words;
  // The local player's bitset, then the opponent's, `words` words each.
  std::vector<std::uint64_t> sides;
  bool isPlayersTurn;
  int piecesNumber;
  int dropColumn = 0;
  int dropRow = 0;
  // Derived from the cells and kept up to date by every drop, since the
  // search asks for them at every move: the lowest empty row of each column
  // (−1 when full), followed by the open columns in ascending order, of
  // which there are openColumns.
  std::vector<int> columnState;
  int openColumns = 0;
  // Fixed by the field's size and line length: whether a line fits at all,
  // the window of a line up a column, and for across and the two diagonals
  // the shifts that find whole windows, the bits where windows start, and
  // their span.
  bool linesFit = false;
  std::uint64_t columnWindow = 0;
  int doublings = 0;
  std::array<std::array<int, 6>, 3> lineShifts{};
  std::array<std::uint64_t, 3> lineStarts{};
  std::array<int, 3> lineSpans{};
};

}  // namespace DropFour
