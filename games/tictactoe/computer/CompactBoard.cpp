/*
 * Packs a full board into bit masks for the search, copying cells and recorded results and
 * deriving only the match winner, from lines of won boards.
 */
#include "games/tictactoe/computer/CompactBoard.h"

namespace TicTacToe {

CompactBoard CompactBoard::From(const UltimateBoard& board, BlockStatus toMove) {
  CompactBoard compact;
  compact.toMove = toMove == BlockStatus::O ? O : X;
  for (int b = 0; b < PLACES; ++b) {
    auto place = static_cast<BlockPosition>(b);
    for (int c = 0; c < PLACES; ++c) {
      BlockStatus symbol = board.Cell(place, c + 1);
      // Bit c stands for cell c + 1, so X on cells 1 and 5 gives 1 + 16 = 17.
      if (symbol == BlockStatus::X) compact.cells[X][b] |= static_cast<std::uint16_t>(1u << c);
      if (symbol == BlockStatus::O) compact.cells[O][b] |= static_cast<std::uint16_t>(1u << c);
    }
    if (!board.IsDecided(place)) continue;
    // Cleared for a draw too, which then appears in neither won mask.
    compact.open &= static_cast<std::uint16_t>(~(1u << b));
    if (board.Result(place) == BlockStatus::X) compact.won[X] |= static_cast<std::uint16_t>(1u << b);
    if (board.Result(place) == BlockStatus::O) compact.won[O] |= static_cast<std::uint16_t>(1u << b);
  }
  if (IsLine(compact.won[X])) compact.winner = X;
  if (IsLine(compact.won[O])) compact.winner = O;
  return compact;
}

}  // namespace TicTacToe
