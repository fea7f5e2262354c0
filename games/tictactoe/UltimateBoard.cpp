/*
 * Holds the cells and small-board results and judges local moves on them. Play checks a move,
 * takes its cell, then looks for a line on the small board and, only if that board is now decided,
 * on the large one. The Apply functions record what is reported and derive nothing, so a small
 * board filled through them stays open until its result arrives. Input is checked before anything
 * is written.
 */
#include "games/tictactoe/UltimateBoard.h"

#include <algorithm>

namespace TicTacToe {
namespace {

bool IsPlace(int index) { return index >= 0 && index < PLACES; }

bool IsSymbol(BlockStatus value) { return value == BlockStatus::X || value == BlockStatus::O; }

// None passes here, unlike in IsSymbol, because it is how a draw is reported.
bool IsResult(BlockStatus value) { return value == BlockStatus::None || IsSymbol(value); }

bool IsCell(int cell) { return cell >= 1 && cell <= PLACES; }

// A move names a cell of a small board and a symbol.
bool IsMove(const Move& move) {
  return IsPlace(static_cast<int>(move.board)) && IsCell(move.cell) && IsSymbol(move.symbol);
}

}  // namespace

Played UltimateBoard::Play(const Move& move) {
  if (!IsMove(move)) return {};
  SmallBoard& small = boards[static_cast<int>(move.board)];
  // A reference into small.cells, so the symbol written through it is seen by the line and
  // full-board checks below.
  BlockStatus& cell = small.cells[move.cell - 1];
  if (small.decided || cell != BlockStatus::None) return {};
  cell = move.symbol;

  // The opponent's cells hold the other symbol, so only the mover's line counts here.
  if (HasLine(small.cells, move.symbol))
    small.result = move.symbol;
  else if (std::ranges::find(small.cells, BlockStatus::None) == small.cells.end())
    small.result = BlockStatus::None;
  else
    return {Outcome::Taken};
  // Only a won or full board gets this far. The flag must be set before DecidedCount runs, or the
  // ninth board would be counted as eight and AllDecided never returned.
  small.decided = true;

  // A drawn board holds None, which is nobody's symbol, so it never completes a line.
  if (HasLargeLine(small.result)) return {Outcome::LineWon, small.result};
  // Tested after the line, so a ninth board that also completes one ends as LineWon.
  if (DecidedCount() == PLACES) return {Outcome::AllDecided, small.result};
  return {Outcome::BoardDecided, small.result};
}

bool UltimateBoard::Apply(const Move& move) {
  if (!IsMove(move)) return false;
  BlockStatus& cell = boards[static_cast<int>(move.board)].cells[move.cell - 1];
  if (cell != BlockStatus::None) return false;
  cell = move.symbol;
  return true;
}

bool UltimateBoard::Apply(const BoardResult& result) {
  int board = static_cast<int>(result.board);
  // The first result stands: if X is recorded and O is then reported for the same board, X is
  // kept.
  if (!IsPlace(board) || !IsResult(result.result) || boards[board].decided) return false;
  boards[board].decided = true;
  boards[board].result = result.result;
  return true;
}

BlockStatus UltimateBoard::Cell(BlockPosition board, int cell) const {
  int place = static_cast<int>(board);
  if (!IsPlace(place) || !IsCell(cell)) return BlockStatus::None;
  return boards[place].cells[cell - 1];
}

bool UltimateBoard::IsDecided(BlockPosition board) const {
  int place = static_cast<int>(board);
  return IsPlace(place) && boards[place].decided;
}

BlockStatus UltimateBoard::Result(BlockPosition board) const {
  int place = static_cast<int>(board);
  return IsPlace(place) ? boards[place].result : BlockStatus::None;
}

// None is turned away first, because open and drawn boards hold it and three of them in a row
// would pass as a line.
bool UltimateBoard::HasLargeLine(BlockStatus symbol) const { return IsSymbol(symbol) && HasLine(Results(), symbol); }

std::optional<std::array<int, 3>> UltimateBoard::LargeLine(BlockStatus symbol) const {
  if (!IsSymbol(symbol)) return std::nullopt;
  std::array<BlockStatus, PLACES> results = Results();
  for (const auto& line : LINES)
    if (results[line[0]] == symbol && results[line[1]] == symbol && results[line[2]] == symbol) return line;
  return std::nullopt;
}

int UltimateBoard::DecidedCount() const {
  return static_cast<int>(std::ranges::count_if(boards, [](const SmallBoard& small) { return small.decided; }));
}

int UltimateBoard::WonCount(BlockStatus symbol) const {
  // Without this, None would count open and drawn boards, nine of them on a fresh board.
  if (!IsSymbol(symbol)) return 0;
  return static_cast<int>(std::ranges::count(Results(), symbol));
}

std::array<BlockStatus, PLACES> UltimateBoard::Results() const {
  std::array<BlockStatus, PLACES> results{};
  // Open and drawn boards both come out as None here; telling them apart takes the decided flag.
  std::ranges::transform(boards, results.begin(), [](const SmallBoard& small) { return small.result; });
  return results;
}

}  // namespace TicTacToe
