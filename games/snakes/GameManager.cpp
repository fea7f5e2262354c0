#include "games/snakes/GameManager.h"

#include "app/core/SideColors.h"
#include "app/network/MatchEvents.h"
#include "app/network/Network.h"
#include "app/services/SoundManager.h"
#include "engine/ScreenObject.h"
#include "engine/Log.h"
#include "games/snakes/DiceManager.h"
#include "games/snakes/PlayerController.h"

namespace SnakeAndLadders {
namespace {

using SideColors::RED;
using SideColors::YELLOW;

void Paint(PlayerController* player, Engine::Color color, const Engine::Sprite& picture) {
  auto* image = player->Pawn->object.FindBelow<Engine::Image>(true);
  image->color = color;
  image->sprite = picture;
}

}  // namespace

void GameManager::OnActivate() { Network::Client().AddHandler(this); }

void GameManager::OnDeactivate() { Network::Client().RemoveHandler(this); }

void GameManager::OnStartUp() {
  if (MultiplayerController::IsMyTurn) {
    Engine::Log::Info("Red Color");
    SetMyTurn();
    Paint(MyPlayer, RED, RedPawn);
    Paint(OpponentPlayer, YELLOW, YellowPawn);
  } else {
    Engine::Log::Info("Yellow Color");
    OpponentPlayer->SetMyTurn();
    Paint(MyPlayer, YELLOW, YellowPawn);
    Paint(OpponentPlayer, RED, RedPawn);
  }
  DiceButton->interactable = MultiplayerController::IsMyTurn;
}

void GameManager::SetMyTurn() {
  MultiplayerController::IsMyTurn = true;
  multiplayer->ResetTimer();
  MyPlayer->SetMyTurn();
  DiceButton->interactable = true;
  if (SoundManager::Instance) SoundManager::Instance->PlayMyTurnSound();
}

void GameManager::CallDice(int value) {
  DiceButton->interactable = false;
  MatchEvents::Raise(ROLL, static_cast<std::int32_t>(value), true);
}

void GameManager::MakeMyMove(int value) {
  (MultiplayerController::IsMyTurn ? MyPlayer : OpponentPlayer)->UpdateMyToken(value);
}

void GameManager::ChangeTurn() {
  if (MultiplayerController::IsMyTurn) {
    MatchEvents::Raise(TURN, true);
    OpponentPlayer->SetMyTurn();
    MultiplayerController::IsMyTurn = false;
  }
  multiplayer->ResetTimer();
  handOver.WalkEnded([this] { SetMyTurn(); });
}

void GameManager::CheckGameOver() { multiplayer->ShowGameOverPanel(MultiplayerController::IsMyTurn, false); }

void GameManager::OnEvent(int code, const Net::Value& payload, int) {
  handOver.OnEvent(code, payload, DiceManager::Instance, [this] { SetMyTurn(); });
}

}  // namespace SnakeAndLadders
