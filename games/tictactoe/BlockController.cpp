#include "games/tictactoe/BlockController.h"

#include "app/match/Match.h"
#include "engine/ScreenObject.h"
#include "games/tictactoe/GameManager.h"

namespace TicTacToe {

void BlockController::OnStartUp() {
  if (IconImage) {
    IconImage->sprite = {};
    IconImage->object().SetActive(false);
  }
  blockButton = object().Get<Engine::Button>();
  if (blockButton) blockButton->onClick.AddListener([this] { OnClick(); });
}

void BlockController::OnClick() {
  const Match* match = GameManager::Instance->match;
  if (!match || match->IsOver()) return;
  BlockValue = GameManager::Instance->blockStatus;
  UpdateBlock(BlockValue);
  GameManager::Instance->UpdateGridResult(CurrentPosition, BlockValue, BlockNumber);
}

void BlockController::UpdateBlock(BlockStatus value) {
  if (blockButton) blockButton->interactable = false;
  if (!IconImage) return;
  IconImage->object().SetActive(true);
  IconImage->sprite = value == BlockStatus::X ? GameManager::Instance->X_sprite : GameManager::Instance->O_sprite;
}

}  // namespace TicTacToe
