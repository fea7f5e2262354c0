/*
 * Completes a move when a place is tapped: it checks the place against the selected token, then
 * passes its number and position to the token. A refused tap on an occupied or distant place also
 * hides the selection marks.
 */
#include "games/blockmove/ItemToken.h"

#include "engine/Log.h"
#include "engine/ScreenObject.h"
#include "games/blockmove/GameManager.h"
#include "games/blockmove/TokenController.h"

namespace BlockMove {

void ItemToken::OnCreate() {
  ItemPosition = {transform().localPosition.x, transform().localPosition.y};
  btn = object().Get<Engine::Button>();
  if (btn) btn->onClick.AddListener([this] { OnClick(); });
}

void ItemToken::OnClick() {
  GameManager* manager = GameManager::Instance;
  TokenController* token = manager->CurrentToken;
  if (IsOccupied) {
    Engine::Log::Info("Illegal Move");
    manager->EmptyCollection->SetActive(false);
    return;
  }
  // Without a selected token on a numbered place there is nothing to compare, so the tap is
  // ignored.
  if (!token || token->TokenIndex < 1 || token->TokenIndex > GameManager::PLACES) return;
  if (!GameManager::IsNeighbour(ItemIndex, token->TokenIndex)) {
    Engine::Log::Info("Illegal Move");
    manager->EmptyCollection->SetActive(false);
    return;
  }
  manager->EmptyCollection->SetActive(false);
  // Read before UpdateToken gives the token its new place: a move from 1 to 3 leaves 1 empty.
  manager->VacantPosition = token->TokenIndex;
  token->UpdateToken(ItemIndex, ItemPosition);
}

}  // namespace BlockMove
