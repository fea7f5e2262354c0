/*
 * Links one cell on the screen to the board that GameManager owns. A press goes to
 * UpdateGridResult, and UpdateBlock later draws the symbol; the cell keeps no copy of it and reads
 * it from the board, which must therefore be changed before the cell is refreshed.
 */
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

BlockStatus BlockController::BlockValue() const {
  const GameManager& manager = *GameManager::Instance;
  BlockStatus symbol = manager.Board().Cell(CurrentPosition, BlockNumber);
  return symbol == manager.blockStatus ? symbol : BlockStatus::None;
}

void BlockController::OnClick() {
  const Match* match = GameManager::Instance->match;
  if (!match || match->IsOver()) return;
  GameManager::Instance->UpdateGridResult(CurrentPosition, BlockNumber);
}

void BlockController::UpdateBlock() {
  const GameManager& manager = *GameManager::Instance;
  BlockStatus symbol = manager.Board().Cell(CurrentPosition, BlockNumber);
  // A free cell keeps its hidden icon and stays pressable, so refreshing it changes nothing.
  if (symbol == BlockStatus::None) return;
  if (blockButton) blockButton->interactable = false;
  if (!IconImage) return;
  IconImage->object().SetActive(true);
  IconImage->sprite = symbol == BlockStatus::X ? manager.X_sprite : manager.O_sprite;
}

}  // namespace TicTacToe
