#pragma once

#include <array>
#include <optional>

#include "games/tictactoe/BlockPosition.h"
#include "games/tictactoe/BlockStatus.h"

namespace TicTacToe {

/// A move: a cell of a small board and the symbol played there. The cell is
/// numbered 1 to 9 in reading order, as a cell's BlockNumber and the move
/// event carry it.
struct Move {
  BlockPosition board = BlockPosition::TopLeft;
  int cell = 1;
  BlockStatus symbol = BlockStatus::None;
};

/// A small board's result as the device that decided it reports it: X or O
/// when won, None when drawn.
struct BoardResult {
  BlockPosition board = BlockPosition::TopLeft;
  BlockStatus result = BlockStatus::None;
};

/// How far one local move went, each step including the ones before it.
enum class Outcome {
  Refused,       // no cell taken: a number names no place, the cell is played, or its board is decided
  Taken,         // the cell holds the symbol; its small board stays open
  BoardDecided,  // the small board is won or drawn; the match goes on
  LineWon,       // the mover's won boards form a line on the large board
  AllDecided,    // all nine small boards are decided without the mover's line
};

struct Played {
  Outcome outcome = Outcome::Refused;
  /// The small board's result once it is decided: the mover's symbol when
  /// won, None when drawn.
  BlockStatus result = BlockStatus::None;
};

/// The large board of ultimate tic-tac-toe as one device knows it: the 81
/// cells with the symbol shown on each, and each small board's result.
///
/// A device decides only what its own moves decide. A local move (Play)
/// looks for the mover's line on its small board and then on the large
/// board; the opponent's move (Apply) only takes its cell, and the
/// opponent's small boards are decided when their reported result arrives.
/// Anything that names no place, no symbol or no result, or that would
/// change a played cell or a decided board, changes nothing.
class UltimateBoard {
 public:
  /// The local player's move.
  Played Play(const Move& move);
  /// The opponent's move; true when its cell was taken. The opponent's move
  /// that decides a small board arrives after that board's result, so a
  /// decided board still takes it.
  bool Apply(const Move& move);
  /// The opponent's result for an open small board; true when recorded.
  bool Apply(const BoardResult& result);

  /// The symbol shown on a cell (1 to 9) of a small board; None while it is
  /// free, and for numbers that name no cell.
  BlockStatus Cell(BlockPosition board, int cell) const;
  bool IsDecided(BlockPosition board) const;
  /// X or O when won; None while open and when drawn.
  BlockStatus Result(BlockPosition board) const;

  /// True when `symbol`'s won small boards form a line on the large board.
  bool HasLargeLine(BlockStatus symbol) const;
  /// The places of the first such line, in the order LINES tries them.
  std::optional<std::array<int, 3>> LargeLine(BlockStatus symbol) const;
  int DecidedCount() const;
  /// The small boards `symbol` has won.
  int WonCount(BlockStatus symbol) const;

 private:
  struct SmallBoard {
    std::array<BlockStatus, PLACES> cells{};
    bool decided = false;
    BlockStatus result = BlockStatus::None;
  };

  std::array<BlockStatus, PLACES> Results() const;

  std::array<SmallBoard, PLACES> boards{};
};

}  // namespace TicTacToe
