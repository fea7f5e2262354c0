#include "games/dicegame/GameManager.h"

#include "app/core/SideColors.h"
#include "app/network/MatchEvents.h"
#include "app/network/Network.h"
#include "app/services/SoundManager.h"
#include "engine/ScreenObject.h"
#include "engine/Log.h"
#include "engine/Tween.h"
#include "games/dicegame/DiceManager.h"

namespace DiceGame {
namespace {

using SideColors::RED;
using SideColors::YELLOW;

}  // namespace

void GameManager::OnActivate() { Network::Client().AddHandler(this); }

void GameManager::OnDeactivate() { Network::Client().RemoveHandler(this); }

void GameManager::OnStartUp() {
  if (MultiplayerController::IsMyTurn) {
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
  DiceButton->interactable = MultiplayerController::IsMyTurn;
}

void GameManager::SetMyTurn() {
  DiceButton->interactable = true;
  DiceManager::Instance->SetMyDice(&DiceButton->transform());
  MultiplayerController::IsMyTurn = true;
  multiplayer->ResetTimer();
  if (SoundManager::Instance) SoundManager::Instance->PlayMyTurnSound();
}

void GameManager::CallDice(int value) {
  DiceButton->interactable = false;
  MatchEvents::Raise(ROLL, static_cast<std::int32_t>(value), true);
}

void GameManager::UpdateToken(int value) {
  myDiceValue = value;
  AnimateToken();
}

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
  if (MultiplayerController::IsGameOver) return;
  float y = Token->localPosition.y;
  float next = MultiplayerController::IsMyTurn ? y - 1 : y + 1;
  if (MultiplayerController::IsMyTurn ? next <= -GOAL : next >= GOAL) CheckGameOver();
  Engine::TweenOptions step{.duration = STEP_SECONDS, .ease = Engine::Ease::InOutSine};
  step.whenDone = [this] { AnimateToken(); };
  Engine::Tween::MoveTo(Token->object, Engine::Axis::Y, next, step);
}

void GameManager::CheckGameOver() {
  Engine::Tween::StopAll();
  multiplayer->ShowGameOverPanel(MultiplayerController::IsMyTurn, false);
}

void GameManager::ChangeTurn() {
  if (MultiplayerController::IsGameOver) return;
  if (MultiplayerController::IsMyTurn) {
    MatchEvents::Raise(TURN, true);
    MultiplayerController::IsMyTurn = false;
    DiceManager::Instance->SetMyDice(OpponentDiceButton);
  }
  multiplayer->ResetTimer();
  handOver.WalkEnded([this] { SetMyTurn(); });
}

void GameManager::OnEvent(int code, const Net::Value& payload, int) {
  handOver.OnEvent(code, payload, DiceManager::Instance, [this] { SetMyTurn(); });
}

}  // namespace DiceGame
