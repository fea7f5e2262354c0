/*
 * Keeps the turn, the empty place and the end of a Block Move game. A finished move leads to
 * ChangeTurn, which hands the turn over and then checks whether the new side can move at all.
 * ItemToken reads CurrentToken and writes VacantPosition through Instance, so both have to be
 * current when a place is tapped.
 */
#include "games/blockmove/GameManager.h"

#include <string>

#include "app/core/SideColors.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "games/blockmove/ItemToken.h"
#include "games/blockmove/PlayerController.h"
#include "games/blockmove/TokenController.h"
#include "games/blockmove/Tokens.h"

namespace BlockMove {

namespace {

using SideColors::RED;
using SideColors::YELLOW;

std::string SideName(const PlayerController& player) { return player.PlayerType == Players::Red ? "Red" : "Yellow"; }

Engine::Color SideColor(const PlayerController& player) { return player.PlayerType == Players::Red ? RED : YELLOW; }

}  // namespace

void GameManager::OnCreate() { Instance = this; }

void GameManager::OnDestroyed() {
  if (Instance == this) Instance = nullptr;
}

void GameManager::OnStartUp() { SetInitialTurn(); }

void GameManager::SetInitialTurn() {
  // Red moves first.
  GiveTurn(true);
  ShowTurn();
}

void GameManager::ChangeTurn() {
  // Read before GiveTurn overwrites the flags: if red has just moved, this is false and yellow is
  // next.
  bool redToMove = !RedPlayer->IsMyTurn;
  GiveTurn(redToMove);
  if (AnyHasMove(redToMove ? RedTokens : YellowTokens)) {
    ShowTurn();
    return;
  }
  IsGameOver = true;
  if (redToMove) Engine::Log::Info("Winner : Yellow!!!!!!!!!!!!!!!!!!!!!!!");
  else Engine::Log::Info("Winner : Red!!!!!!!!!!!!!!!!!!!!!!!");
  // The side that cannot move has lost, so the winner is the one that moved last.
  ShowWinner(redToMove ? *YellowPlayer : *RedPlayer);
}

void GameManager::GiveTurn(bool red) {
  // The flags and the clickable tokens change together, so exactly one side holds the turn and
  // takes taps.
  RedPlayer->IsMyTurn = red;
  YellowPlayer->IsMyTurn = !red;
  SetClickable(RedTokens, red);
  SetClickable(YellowTokens, !red);
}

void GameManager::ActivateEmptyPosition() {
  EmptyCollection->SetActive(true);
  for (ItemToken* item : Items) {
    // Occupancy is worked out from VacantPosition alone: with 3 empty, the other six places count
    // as occupied. It is a snapshot, refreshed on each call here.
    item->IsOccupied = item->ItemIndex != VacantPosition;
    if (!item->IsOccupied && VacantMark)
      VacantMark->transform.localPosition = {item->ItemPosition.x, item->ItemPosition.y, 0};
  }
}

void GameManager::ShowSelection() {
  if (SelectionMark && CurrentToken) SelectionMark->transform.localPosition = CurrentToken->transform().localPosition;
}

// Reloading the active screen builds the board anew, so no field has to be reset by hand.
void GameManager::OnPlayAgain() { Engine::Runtime::Get().LoadScreen(Engine::Runtime::Get().ActiveScreen()); }

bool GameManager::AnyHasMove(const std::vector<TokenController*>& tokens) {
  for (const TokenController* token : tokens)
    if (token->HasMove()) return true;
  return false;
}

void GameManager::SetClickable(const std::vector<TokenController*>& tokens, bool clickable) {
  for (TokenController* token : tokens) token->SetClickable(clickable);
}

void GameManager::ShowTurn() {
  const PlayerController& mover = RedPlayer->IsMyTurn ? *RedPlayer : *YellowPlayer;
  if (!TurnText) return;
  TurnText->text = SideName(mover) + " to move";
  TurnText->color = SideColor(mover);
}

void GameManager::ShowWinner(const PlayerController& winner) {
  if (TurnText) {
    TurnText->text = "Game over";
    TurnText->color = Engine::Color::White();
  }
  if (ResultText) {
    ResultText->text = SideName(winner) + " wins!";
    ResultText->color = SideColor(winner);
  }
  if (ResultPanel) ResultPanel->SetActive(true);
}

}  // namespace BlockMove
