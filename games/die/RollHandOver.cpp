/*
 * Keeps a walk and the hand-over after it in order: a valid roll sets rollInPlay, a hand-over
 * arriving meanwhile sets turnHeld, and WalkEnded clears both and passes the turn on. Without that
 * call after a walk, later hand-overs stay held.
 */
#include "games/die/RollHandOver.h"

#include <utility>

#include "app/match/Match.h"
#include "app/network/MatchEvents.h"
#include "app/services/SoundManager.h"
#include "engine/Component.h"
#include "games/die/RollingDie.h"

namespace Die {

void RollHandOver::OnEvent(int code, const Net::Value& payload, RollingDie* die,
                           const std::function<void()>& onTurn) {
  if (code == ROLL) {
    auto value = MatchEvents::ReadInt(payload);
    // A value no die shows cannot be animated or walked.
    if (!value || *value < 1 || *value > 6) return;
    // Set before LandRoll, which can run the whole walk and reach WalkEnded before it returns; set
    // afterwards, the flag would stay on.
    rollInPlay = true;
    if (die->match && die->match->IsReplaying()) {
      die->LandRoll(*value);
      return;
    }
    die->RollingDice(*value);
    if (SoundManager::Instance) SoundManager::Instance->PlayDiceRollSound();
  } else if (code == TURN) {
    if (!MatchEvents::ReadBool(payload)) return;
    if (rollInPlay) turnHeld = true;
    else onTurn();
  }
}

void RollHandOver::OnOwnEvent(int code, const Net::Value& payload, RollingDie* die,
                              const std::function<void()>& onTurn) {
  if (code == ROLL) OnEvent(code, payload, die, onTurn);
  else if (code == TURN && MatchEvents::ReadBool(payload)) turnOwed = false;
}

void RollHandOver::SendTurn(Match& match, Engine::Component& owner) {
  match.Send(TURN, true);
  if (!match.IsReplaying()) return;
  turnOwed = true;
  // The record's own hand-over clears turnOwed; if none has come by the time this runs, the
  // exchange lets it go out once.
  owner.CallLater([this, &match] {
    if (std::exchange(turnOwed, false)) match.Send(TURN, true);
  }, 0);
}

void RollHandOver::WalkEnded(const std::function<void()>& onTurn) {
  rollInPlay = false;
  if (!turnHeld) return;
  turnHeld = false;
  onTurn();
}

}  // namespace Die
