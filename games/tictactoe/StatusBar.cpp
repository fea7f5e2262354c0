/*
 * Rebuilds the status lines from the manager and its match on every frame, so no event has to
 * reach it, and skips each widget that is not set.
 */
#include "games/tictactoe/StatusBar.h"

#include <string>

#include "app/match/Match.h"
#include "games/tictactoe/GameManager.h"

namespace TicTacToe {

void StatusBar::OnFrame(float) {
  const GameManager* game = GameManager::Instance;
  if (!game) return;
  if (MySymbol) MySymbol->sprite = game->blockStatus == BlockStatus::X ? game->X_sprite : game->O_sprite;
  if (TurnText) {
    const Match* match = game->match;
    std::string opponent = match && !match->OpponentName().empty() ? match->OpponentName() : "Opponent";
    // A missing match reads as over, which also keeps the IsMyTurn call below off a null pointer.
    if (!match || match->IsOver())
      TurnText->text = "Match over";
    else if (match->IsMyTurn())
      TurnText->text = "Your turn: tap any free cell";
    else
      TurnText->text = opponent + " is playing...";
  }
  if (XScore) XScore->text = std::to_string(game->WinnerXCounter());
  if (OScore) OScore->text = std::to_string(game->WinnerOCounter());
}

}  // namespace TicTacToe
