#include <bit>
#include <cstdint>

#include "games/dropfour/Field.h"
#include "games/dropfour/tree/Bitboard.h"

namespace DropFour {

bool Field::PlayOut(Random& r) {
  bool result = true;
  // The two common sizes play on a one-word board when the field is
  // settled, as every field of a match is.
  if (words == 1 && linesFit && numPiecesToWin == 4) {
    if (numRows == 4 && numColumns == 4 &&
        (allowDiagonally ? PlayOutOn<Bitboard<4, 4, true>>(r, result) : PlayOutOn<Bitboard<4, 4, false>>(r, result)))
      return result;
    if (numRows == 6 && numColumns == 7 &&
        (allowDiagonally ? PlayOutOn<Bitboard<6, 7, true>>(r, result) : PlayOutOn<Bitboard<6, 7, false>>(r, result)))
      return result;
  }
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

template <class Board>
bool Field::PlayOutOn(Random& r, bool& result) {
  auto board = Board::From(sides[0], sides[1], isPlayersTurn);
  // The board counts the pieces it holds, which the general loop trusts
  // only as far as the open columns go.
  if (!board || board->PiecesNumber() != piecesNumber) return false;
  result = board->PlayOut(r);
  sides[0] = board->Pieces(true);
  sides[1] = board->Pieces(false);
  isPlayersTurn = board->IsPlayersTurn();
  piecesNumber = board->PiecesNumber();
  int across = numRows + 1;
  if (board->LastBit() >= 0) {
    dropColumn = board->LastBit() / across;
    dropRow = numRows - 1 - board->LastBit() % across;
  }
  std::uint64_t occupied = sides[0] | sides[1];
  for (int c = 0; c < numColumns; ++c) columnState[c] = numRows - 1 - std::countr_one(occupied >> (c * across));
  openColumns = board->PossibleDropCount();
  for (int k = 0; k < openColumns; ++k) OpenList()[k] = board->OpenColumn(k);
  return true;
}

}  // namespace DropFour
