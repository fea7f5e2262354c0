#include "games/blockmove/TokenController.h"

#include "engine/ScreenObject.h"
#include "games/blockmove/GameManager.h"

namespace BlockMove {

// The button is taken before any start-up, since the manager's start-up
// already sets which tokens can be tapped.
void TokenController::OnCreate() {
  btn = object().Get<Engine::Button>();
  if (btn) btn->onClick.AddListener([this] { OnSelect(); });
}

void TokenController::SetClickable(bool clickable) {
  if (btn) btn->interactable = clickable;
}

bool TokenController::HasMove() const { return GameManager::IsNeighbour(GameManager::Instance->VacantPosition, TokenIndex); }

void TokenController::OnSelect() {
  GameManager* manager = GameManager::Instance;
  if (manager->IsGameOver) return;
  manager->ActivateEmptyPosition();
  manager->CurrentToken = this;
  manager->ShowSelection();
}

void TokenController::UpdateToken(int value, Engine::Vec2 position) {
  if (GameManager::Instance->IsGameOver) return;
  TokenIndex = value;
  transform().localPosition = {position.x, position.y, 0};
  GameManager::Instance->ChangeTurn();
}

}  // namespace BlockMove
