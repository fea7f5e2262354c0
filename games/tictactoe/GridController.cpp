/*
 * Redraws one small board from the manager's board, which has to hold a move or result before the
 * matching update is called, since nothing of the game is stored here.
 */
#include "games/tictactoe/GridController.h"

#include "engine/Log.h"
#include "games/tictactoe/GameManager.h"

namespace TicTacToe {

using Engine::Log;

void GridController::OnStartUp() {
  if (WinningBlock) WinningBlock->SetActive(false);
}

BlockStatus GridController::BlockValue() const { return GameManager::Instance->Board().Result(CurrentPosition); }

void GridController::UpdateBlockOfThisGrid(int number) {
  // Cells are numbered from 1 but stored from 0, so number 9 reaches Blocks[8]; a number outside
  // the range or an unset slot is ignored.
  if (number < 1 || number > PLACES || !Blocks[number - 1]) return;
  Blocks[number - 1]->UpdateBlock();
}

void GridController::UpdateGrid() {
  const GameManager& manager = *GameManager::Instance;
  // BlockValue gives None for an open board as well as a drawn one, so without this test an open
  // board would be shown as a draw.
  if (!manager.Board().IsDecided(CurrentPosition)) return;
  Engine::Sprite picture;
  switch (BlockValue()) {
    case BlockStatus::O:
      Log::Info("O Win Counter = {}", manager.WinnerOCounter());
      picture = manager.O_sprite;
      break;
    case BlockStatus::X:
      Log::Info("X Win Counter = {}", manager.WinnerXCounter());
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
  if (WinningBlock) WinningBlock->SetActive(true);
}

}  // namespace TicTacToe
