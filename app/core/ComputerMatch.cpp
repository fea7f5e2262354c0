/*
 * Hands one practice match from the menu to the screen it loads. Start stores the match in a slot
 * local to this file and Take empties it, so a match is played at most once. The slot and the turn
 * at moving first live as long as the process, while the difficulty goes through the preference
 * store.
 */
#include "app/core/ComputerMatch.h"

#include <utility>

#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Runtime.h"

namespace {

std::optional<ComputerMatch> arranged;
// Practice matches take turns at moving first, the player first.
bool playerFirstNext = true;

}  // namespace

bool ComputerMatch::Start(Games game, Difficulty difficulty) {
  const GameEntry* entry = FindGame(game);
  if (!entry || !Engine::Runtime::Get().HasScreen(*entry->Screen)) {
    Engine::Log::Warn("no screen to play {} against the computer", ToString(game));
    return false;
  }
  // Stored before the screen is asked for, so that Take finds it. A refused Start leaves slot and
  // turn untouched; three accepted ones after a Reset give playerMovesFirst true, false, true.
  arranged = ComputerMatch{game, difficulty, playerFirstNext};
  playerFirstNext = !playerFirstNext;
  Engine::Log::Info("practice match of {} against the computer ({})", ToString(game), Name(difficulty));
  Engine::Runtime::Get().LoadScreen(*entry->Screen);
  return true;
}

std::optional<ComputerMatch> ComputerMatch::Take() { return std::exchange(arranged, std::nullopt); }

void ComputerMatch::Reset() {
  arranged.reset();
  playerFirstNext = true;
}

Difficulty ComputerMatch::Remembered() {
  int stored = Engine::PreferenceStore::GetInt(DIFFICULTY_KEY, static_cast<int>(Difficulty::Normal));
  // A stored -1 or 3 lies outside 0 to 2 and must not be cast to a Difficulty that has no name.
  if (stored < static_cast<int>(Difficulty::Easy) || stored > static_cast<int>(Difficulty::Hard))
    return Difficulty::Normal;
  return static_cast<Difficulty>(stored);
}

void ComputerMatch::Remember(Difficulty difficulty) {
  Engine::PreferenceStore::SetInt(DIFFICULTY_KEY, static_cast<int>(difficulty));
}

std::string ComputerMatch::Name(Difficulty difficulty) {
  switch (difficulty) {
    case Difficulty::Easy: return "Easy";
    case Difficulty::Normal: return "Normal";
    case Difficulty::Hard: return "Hard";
  }
  return "Normal";
}
