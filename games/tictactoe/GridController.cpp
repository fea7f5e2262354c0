#include "games/tictactoe/GridController.h"

#include "engine/Log.h"
#include "games/tictactoe/GameManager.h"

namespace TicTacToe {

using Engine::Log;

void GridController::OnStartUp() {
  if (WinningBlock) WinningBlock->SetActive(false);
}

void GridController::CheckResult(BlockStatus val) {
  ++counter;
  std::array<BlockStatus, PLACES> values{};
  for (int i = 0; i < PLACES; ++i) values[i] = Blocks[i] ? Blocks[i]->BlockValue : BlockStatus::None;
  if (HasLine(values, val))
    CheckGridResult(val);
  else if (counter >= PLACES)
    CheckGridResult(BlockStatus::None);
  else
    GameManager::Instance->ChangeTurn();
}

void GridController::CheckGridResult(BlockStatus value) {
  UpdateGrid(value);
  GameManager::Instance->CheckGameOver(value);
}

void GridController::UpdateBlockOfThisGrid(BlockStatus val, int index) {
  // A number that names no cell of this board comes from a confused peer.
  if (index < 1 || index > PLACES || !Blocks[index - 1]) return;
  ++counter;
  Blocks[index - 1]->UpdateBlock(val);
}

void GridController::UpdateGrid(BlockStatus value) {
  ++counter;
  GameManager& manager = *GameManager::Instance;
  Engine::Sprite picture;
  switch (value) {
    case BlockStatus::O:
      ++manager.WinnerOCounter;
      Log::Info("O Win Counter = {}", manager.WinnerOCounter);
      picture = manager.O_sprite;
      break;
    case BlockStatus::X:
      ++manager.WinnerXCounter;
      Log::Info("X Win Counter = {}", manager.WinnerXCounter);
      picture = manager.X_sprite;
      break;
    case BlockStatus::None:
      Log::Info("Draw");
      if (WinningBlock)
        if (auto* image = WinningBlock->Get<Engine::Image>()) image->color = {1, 0, 0, 1};
      picture = manager.Draw_sprite;
      break;
  }
  if (WinningBlockIcon) WinningBlockIcon->sprite = picture;
  BlockValue = value;
  if (WinningBlock) WinningBlock->SetActive(true);
}

}  // namespace TicTacToe
