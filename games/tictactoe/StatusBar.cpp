#include "games/tictactoe/StatusBar.h"

#include <string>

#include "app/match/MultiplayerController.h"
#include "games/tictactoe/GameManager.h"

namespace TicTacToe {

void StatusBar::OnFrame(float) {
  const GameManager* game = GameManager::Instance;
  if (!game) return;
  if (MySymbol) MySymbol->sprite = game->blockStatus == BlockStatus::X ? game->X_sprite : game->O_sprite;
  if (TurnText) {
    std::string opponent = "Opponent";
    if (MultiplayerController::Instance && MultiplayerController::Instance->OpponentPlayerName &&
        !MultiplayerController::Instance->OpponentPlayerName->text.empty())
      opponent = MultiplayerController::Instance->OpponentPlayerName->text;
    if (MultiplayerController::IsGameOver)
      TurnText->text = "Match over";
    else if (MultiplayerController::IsMyTurn)
      TurnText->text = "Your turn: tap any free cell";
    else
      TurnText->text = opponent + " is playing...";
  }
  if (XScore) XScore->text = std::to_string(game->WinnerXCounter);
  if (OScore) OScore->text = std::to_string(game->WinnerOCounter);
}

}  // namespace TicTacToe
