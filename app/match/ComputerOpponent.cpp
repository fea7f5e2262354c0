/*
 * Maps each game to the function that builds its computer opponent and calls it anew for each
 * match.
 */
#include "app/match/ComputerOpponent.h"

#include <map>

namespace {

// Built on the first call, so a registration made during static initialisation already finds a
// map.
std::map<Games, ComputerOpponentMaker>& Makers() {
  static std::map<Games, ComputerOpponentMaker> makers;
  return makers;
}

}  // namespace

void RegisterComputerOpponent(Games game, ComputerOpponentMaker make) { Makers()[game] = std::move(make); }

std::unique_ptr<ComputerOpponent> MakeComputerOpponent(Games game, Difficulty difficulty, bool computerMovesFirst,
                                                       std::uint64_t seed) {
  auto found = Makers().find(game);
  // An empty maker counts as none, since calling it would throw.
  if (found == Makers().end() || !found->second) return nullptr;
  return found->second(difficulty, computerMovesFirst, seed);
}
