#pragma once

#include <cstdint>

#include "app/match/ComputerOpponent.h"
#include "games/dropfour/Drop4Screen.h"
#include "games/dropfour/Field.h"
#include "games/dropfour/computer/ComputerPlayer.h"

namespace DropFour {

/// The computer across the drop game's board: it keeps the field as the
/// other device does, the player's pieces as the local side's, and drops
/// where the parallel tree search of computer/ says, on the board size of
/// the screen.
class DropFourOpponent : public ComputerOpponent {
 public:
  DropFourOpponent(Difficulty difficulty, bool computerMovesFirst, std::uint64_t seed,
                   const BoardSetup& board = CLASSIC_BOARD);

  Events Hear(int code, const Net::Value& payload) override;
  std::optional<Thinking> MoveDue() override;
  Events Play(int choice) override;

  const Field& Board() const { return field; }

 private:
  /// Drops into `column` for the side to move; true when it landed. Ends
  /// the match on a line or a full field, else gives the turn over.
  bool Drop(int column);

  Field field;
  Budget budget;
  std::uint64_t seed;
  bool choosing = false;
  bool over = false;
};

void RegisterDropFourComputer();

}  // namespace DropFour
