#pragma once

#include <cstdint>
#include <random>

#include "app/match/ComputerOpponent.h"

namespace Die {

/// The computer across a die game (snakes and ladders, the dice race): when
/// its turn comes it rolls, and hands the turn back; the player's device
/// animates the roll, walks the computer's token and holds the hand-over
/// until the walk ends, as for a person. The difficulty changes nothing.
class DieOpponent : public ComputerOpponent {
 public:
  DieOpponent(bool computerMovesFirst, std::uint64_t seed);

  Events Hear(int code, const Net::Value& payload) override;
  std::optional<Thinking> MoveDue() override;
  Events Play(int choice) override;

 private:
  std::mt19937_64 random;
  bool moveDue;
};

/// Registers the opponent for both die games.
void RegisterDieComputer();

}  // namespace Die
