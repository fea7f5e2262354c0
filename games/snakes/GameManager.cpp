/*
 * Ties the match to the die and the two pawns. A local roll is sent through the match, each walk
 * moves the pawn of the player who has the turn, and the end of that walk comes back here to pass
 * the turn or end the match.
 */
#include "games/snakes/GameManager.h"

#include "app/core/SideColors.h"
#include "app/network/MatchEvents.h"
#include "app/services/SoundManager.h"
#include "engine/Log.h"
#include "engine/ScreenObject.h"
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
  // Whoever has the first turn plays red, so the waiting side paints the opponent's pawn red and
  // its own yellow.
  if (match->IsMyTurn()) {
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
  DiceButton->interactable = match->IsMyTurn();
  ShowTurn(match->IsMyTurn());
}

void GameManager::ShowTurn(bool mine) {
  if (!TurnText) return;
  if (!mine) TurnText->text = "Opponent's turn";
  else TurnText->text = MyPlayer->OnBoard() ? "Your turn\nTap the die" : "Your turn\nRoll a 1 to start";
}

void GameManager::SetMyTurn() {
  match->BeginMyTurn();
  MyPlayer->SetMyTurn();
  DiceButton->interactable = true;
  ShowTurn(true);
  if (SoundManager::Instance) SoundManager::Instance->PlayMyTurnSound();
}

void GameManager::CallDice(int value) {
  // Locked before the roll is sent, so a second press cannot add another roll to this turn;
  // SetMyTurn unlocks it.
  DiceButton->interactable = false;
  match->Send(ROLL, static_cast<std::int32_t>(value), true);
}

// The pawn is chosen by the turn at this moment, so the turn must not pass before the walk has
// started.
void GameManager::MakeMyMove(int value) {
  (match->IsMyTurn() ? MyPlayer : OpponentPlayer)->UpdateMyToken(value);
}

void GameManager::ChangeTurn() {
  if (match->IsMyTurn()) {
    handOver.SendTurn(*match, *this);
    OpponentPlayer->SetMyTurn();
    match->PassTurn();
    ShowTurn(false);
  } else {
    match->RestartTimer();
  }
  // Stays last: the callback can begin the local turn, and the branch above must still see whose
  // walk has just ended.
  handOver.WalkEnded([this] { SetMyTurn(); });
}

// The pawn that reached the goal has not passed the turn, so IsMyTurn tells whether the local
// player won.
void GameManager::CheckGameOver() { match->End(match->IsMyTurn(), Match::EndReason::Goal); }

void GameManager::OnEvent(int code, const Net::Value& payload) {
  handOver.OnEvent(code, payload, DiceManager::Instance, [this] { SetMyTurn(); });
}

}  // namespace SnakeAndLadders
