/*
 * Plays the computer's side of the drop game on its own copy of the field. Hear puts the player's
 * drops on it, MoveDue hands out a tree search once the turn is the computer's, and Play drops the
 * chosen column and returns it as an event. Both sides' drops go through Drop, which either sets
 * over or passes the turn.
 */
#include "games/dropfour/DropFourOpponent.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/network/MatchEvents.h"
#include "games/computer/Difficulty.h"
#include "games/dropfour/GameManager.h"

namespace DropFour {
namespace {

constexpr int PIECES_TO_WIN = 4;

}  // namespace

DropFourOpponent::DropFourOpponent(Difficulty difficulty, bool computerMovesFirst, std::uint64_t seed,
                                   const BoardSetup& board)
    // The player's side is the field's local side, as on the player's device.
    : field(board.rows, board.columns, std::min(PIECES_TO_WIN, std::max(board.rows, board.columns)), true,
            !computerMovesFirst, 0, {}),
      budget(ComputerPlayer::BudgetFor(Computer::StrengthOf(difficulty))),
      seed(seed) {}

bool DropFourOpponent::Drop(int column) {
  if (field.DropInColumn(column) < 0) return false;
  if (field.CheckForVictory() || !field.ContainsEmptyCell()) over = true;
  else field.SwitchSide();
  return true;
}

ComputerOpponent::Events DropFourOpponent::Hear(int code, const Net::Value& payload) {
  if (code != GameManager::EVENT_DROP || over || !field.IsPlayersTurn()) return {};
  std::optional<float> x = MatchEvents::ReadFloat(payload);
  if (!x || !std::isfinite(*x)) return {};
  // Where the player's device lets the piece fall: above the board, then
  // to the nearest column, halves to the even one.
  float above = std::clamp(*x, 0.0f, static_cast<float>(field.NumColumns() - 1));
  // A full column changes nothing and leaves the turn with the player.
  Drop(static_cast<int>(std::nearbyint(above)));
  return {};
}

std::optional<ComputerOpponent::Thinking> DropFourOpponent::MoveDue() {
  if (over || choosing || field.IsPlayersTurn() || field.PossibleDropCount() == 0) return std::nullopt;
  choosing = true;
  // The step is odd, so a seed comes back only after 2^64 moves.
  seed += 0xD1B54A32D192ED03ull;
  // The work items and the choice share ownership of the search, so it lives until the last of
  // them is gone.
  auto search = std::make_shared<ComputerPlayer::Search>(field, budget, seed);
  Thinking thinking;
  for (size_t k = 0; k < search->Trees().size(); ++k)
    thinking.work.push_back([search, k] { search->Trees()[k]->Grow(); });
  thinking.choice = [search] { return search->Column(); };
  thinking.forced = field.PossibleDropCount() == 1;
  return thinking;
}

ComputerOpponent::Events DropFourOpponent::Play(int choice) {
  // Cleared even when the drop is refused, so MoveDue can offer a new search while the turn is
  // still the computer's.
  choosing = false;
  if (over || field.IsPlayersTurn() || !Drop(choice)) return {};
  return {{GameManager::EVENT_DROP, static_cast<float>(choice)}};
}

void RegisterDropFourComputer() {
  RegisterComputerOpponent(Games::Drop4, [](Difficulty difficulty, bool computerFirst, std::uint64_t seed) {
    return std::make_unique<DropFourOpponent>(difficulty, computerFirst, seed);
  });
}

}  // namespace DropFour
