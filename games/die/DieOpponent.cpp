#include "games/die/DieOpponent.h"

#include <memory>

#include "app/network/MatchEvents.h"
#include "games/die/RollHandOver.h"

namespace Die {

DieOpponent::DieOpponent(bool computerMovesFirst, std::uint64_t seed) : random(seed), moveDue(computerMovesFirst) {}

ComputerOpponent::Events DieOpponent::Hear(int code, const Net::Value& payload) {
  // The player's hand-over comes when the walk of their roll has ended.
  if (code == RollHandOver::TURN && MatchEvents::ReadBool(payload)) moveDue = true;
  return {};
}

std::optional<ComputerOpponent::Thinking> DieOpponent::MoveDue() {
  if (!moveDue) return std::nullopt;
  moveDue = false;
  Thinking thinking;
  thinking.choice = [this] { return std::uniform_int_distribution<int>(1, 6)(random); };
  return thinking;
}

ComputerOpponent::Events DieOpponent::Play(int choice) {
  if (choice < 1 || choice > 6) return {};
  // The hand-over goes with the roll; the player's device holds it until
  // the computer's token has walked.
  return {{RollHandOver::ROLL, static_cast<std::int32_t>(choice), true}, {RollHandOver::TURN, true}};
}

void RegisterDieComputer() {
  for (Games game : {Games::SnakesAndLadders, Games::Dice})
    RegisterComputerOpponent(game, [](Difficulty, bool computerFirst, std::uint64_t seed) {
      return std::make_unique<DieOpponent>(computerFirst, seed);
    });
}

}  // namespace Die
