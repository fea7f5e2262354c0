/*
 * Runs the race as a loop of events: a tap sends a roll, the roll comes back as an event, the die
 * shows it and calls UpdateToken, and the token walks until ChangeTurn ends the turn. IsMyTurn
 * sets the direction of each step, so the turn may change only after the last one.
 */
#include "games/dicegame/GameManager.h"

#include "app/core/SideColors.h"
#include "app/network/MatchEvents.h"
#include "app/services/SoundManager.h"
#include "engine/Log.h"
#include "engine/ScreenObject.h"
#include "engine/Tween.h"
#include "games/dicegame/DiceManager.h"

namespace DiceGame {
namespace {

using SideColors::RED;
using SideColors::YELLOW;

}  // namespace

void GameManager::OnCreate() {
  Instance = this;
  if (!match) return;
  match->SetInbox([this](int code, const Net::Value& payload) { OnEvent(code, payload); });
  match->SetOwnMoves([this](int code, const Net::Value& payload) {
    // A roll of this device's: the die was pressed, and the roll came back.
    if (code == ROLL) DiceButton->interactable = false;
    handOver.OnOwnEvent(code, payload, DiceManager::Instance, [this] { SetMyTurn(); });
  });
}

void GameManager::OnStartUp() {
  if (match->IsMyTurn()) {
    Engine::Log::Info("Red Color");
    SetMyTurn();
    MyEndPoint->color = RED;
    OpponentEndPoint->color = YELLOW;
  } else {
    Engine::Log::Info("Yellow Color");
    DiceManager::Instance->SetMyDice(OpponentDiceButton);
    MyEndPoint->color = YELLOW;
    OpponentEndPoint->color = RED;
  }
  DiceButton->interactable = match->IsMyTurn();
  ShowTurn(match->IsMyTurn());
}

void GameManager::ShowTurn(bool mine) {
  if (TurnText) TurnText->text = mine ? "Your turn\nTap the die" : "Opponent's turn";
}

void GameManager::SetMyTurn() {
  DiceButton->interactable = true;
  DiceManager::Instance->SetMyDice(&DiceButton->transform());
  match->BeginMyTurn();
  ShowTurn(true);
  if (SoundManager::Instance) SoundManager::Instance->PlayMyTurnSound();
}

void GameManager::CallDice(int value) {
  // Locked before the roll goes out, so a second tap cannot send another.
  DiceButton->interactable = false;
  match->Send(ROLL, static_cast<std::int32_t>(value), true);
}

void GameManager::UpdateToken(int value) {
  myDiceValue = value;
  if (match->IsReplaying()) LandToken();
  else AnimateToken();
}

// From -9 on this side's turn, a roll of 4 goes to -10, then -11, where the match ends and the
// last two steps are dropped.
void GameManager::LandToken() {
  for (int step = 0; step < myDiceValue && !match->IsOver(); ++step) {
    float next = Token->localPosition.y + (match->IsMyTurn() ? -1.0f : 1.0f);
    if (match->IsMyTurn() ? next <= -GOAL : next >= GOAL) CheckGameOver();
    Token->localPosition.y = next;
  }
  ChangeTurn();
}

// Runs once per step and once more to finish: for a roll of 3, the fourth call finds counter at 3,
// resets it and ends the turn.
void GameManager::AnimateToken() {
  if (counter == myDiceValue) {
    counter = 0;
    ChangeTurn();
    return;
  }
  counter++;
  MoveToken();
  if (SoundManager::Instance) SoundManager::Instance->PlayTapSound();
}

void GameManager::MoveToken() {
  if (match->IsOver()) return;
  float y = Token->localPosition.y;
  float next = match->IsMyTurn() ? y - 1 : y + 1;
  // Comes before the tween below, since ending the match stops all tweens and would stop the step
  // onto the goal too.
  if (match->IsMyTurn() ? next <= -GOAL : next >= GOAL) CheckGameOver();
  Engine::TweenOptions step{.duration = STEP_SECONDS, .ease = Engine::Ease::InOutSine};
  step.whenDone = [this] { AnimateToken(); };
  Engine::Tween::MoveTo(Token->object, Engine::Axis::Y, next, step);
}

// Tests nothing itself: the callers have seen the token reach the roller's goal, so whose turn it
// is tells who won.
void GameManager::CheckGameOver() {
  Engine::Tween::StopAll();
  match->End(match->IsMyTurn(), Match::EndReason::Goal);
}

void GameManager::ChangeTurn() {
  if (match->IsOver()) return;
  if (match->IsMyTurn()) {
    handOver.SendTurn(*match, *this);
    match->PassTurn();
    ShowTurn(false);
    DiceManager::Instance->SetMyDice(OpponentDiceButton);
  } else {
    match->RestartTimer();
  }
  // Comes last because a held hand-over calls SetMyTurn here; any earlier, the check above would
  // see the new turn and pass it straight back.
  handOver.WalkEnded([this] { SetMyTurn(); });
}

void GameManager::OnEvent(int code, const Net::Value& payload) {
  handOver.OnEvent(code, payload, DiceManager::Instance, [this] { SetMyTurn(); });
}

}  // namespace DiceGame
