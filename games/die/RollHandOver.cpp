#include "games/die/RollHandOver.h"

#include "app/network/MatchEvents.h"
#include "app/services/SoundManager.h"
#include "games/die/RollingDie.h"

namespace Die {

void RollHandOver::OnEvent(int code, const Net::Value& payload, RollingDie* die,
                           const std::function<void()>& onTurn) {
  if (code == ROLL) {
    auto value = MatchEvents::ReadInt(payload);
    // A value no die shows cannot be animated or walked.
    if (!value || *value < 1 || *value > 6) return;
    rollInPlay = true;
    die->RollingDice(*value);
    if (SoundManager::Instance) SoundManager::Instance->PlayDiceRollSound();
  } else if (code == TURN) {
    if (!MatchEvents::ReadBool(payload)) return;
    if (rollInPlay) turnHeld = true;
    else onTurn();
  }
}

void RollHandOver::WalkEnded(const std::function<void()>& onTurn) {
  rollInPlay = false;
  if (!turnHeld) return;
  turnHeld = false;
  onTurn();
}

}  // namespace Die
