#pragma once

#include <cstdint>

#include "app/match/ComputerOpponent.h"
#include "games/tictactoe/UltimateBoard.h"
#include "games/tictactoe/computer/ComputerPlayer.h"

namespace TicTacToe {

/// The computer across an ultimate tic-tac-toe board: it keeps the board as
/// the other device does (its own moves played, the player's applied, the
/// player's results recorded) and answers with the tree search of
/// computer/, its trees grown side by side.
class TicTacToeOpponent : public ComputerOpponent {
 public:
  TicTacToeOpponent(Difficulty difficulty, bool computerMovesFirst, std::uint64_t seed);

  Events Hear(int code, const Net::Value& payload) override;
  std::optional<Thinking> MoveDue() override;
  Events Play(int choice) override;

  const UltimateBoard& Board() const { return board; }
  BlockStatus Symbol() const { return mine; }

 private:
  int FreeCells() const;

  UltimateBoard board;
  BlockStatus mine;
  Budget budget;
  std::uint64_t seed;
  bool moveDue;
  bool over = false;
};

/// Registers the opponent for the tic-tac-toe screen.
void RegisterTicTacToeComputer();

}  // namespace TicTacToe
