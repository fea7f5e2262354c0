#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Graphic.h"
#include "games/blockmove/Neighbours.h"

namespace BlockMove {

class ItemToken;
class PlayerController;
class TokenController;

/// Block move for two players on one device: seven places joined by lines,
/// red and yellow tokens and one empty place. The side to move slides one of
/// its tokens into the empty place next to it; a side left with no token
/// next to the empty place has lost.
class GameManager : public Engine::Component {
 public:
  static inline GameManager* Instance = nullptr;
  static constexpr int PLACES = BlockMove::PLACES;

  PlayerController* RedPlayer = nullptr;
  PlayerController* YellowPlayer = nullptr;
  bool IsGameOver = false;
  /// The number of the empty place.
  int VacantPosition = 0;
  std::vector<TokenController*> RedTokens;
  std::vector<TokenController*> YellowTokens;
  /// The token tapped last; it stays set after a move.
  TokenController* CurrentToken = nullptr;
  /// Shown while the player picks a destination: marks on the empty place
  /// (VacantMark) and on the selected token (SelectionMark).
  Engine::ScreenObject* EmptyCollection = nullptr;
  Engine::ScreenObject* VacantMark = nullptr;
  Engine::ScreenObject* SelectionMark = nullptr;
  /// The places of the board.
  std::vector<ItemToken*> Items;
  /// Whose move it is.
  Engine::Text* TurnText = nullptr;
  /// Shown at the end, with the winner in ResultText and a way to play again.
  Engine::ScreenObject* ResultPanel = nullptr;
  Engine::Text* ResultText = nullptr;

  /// Whether places `place` and `other` are joined by a line of the board.
  static bool IsNeighbour(int place, int other) { return BlockMove::IsNeighbour(place, other); }

  void SetInitialTurn();
  /// Passes the turn after a move and ends the game if the side now to
  /// move has no move.
  void ChangeTurn();
  void ActivateEmptyPosition();
  /// Puts the selection mark on CurrentToken.
  void ShowSelection();
  /// Starts a new game on a fresh board.
  void OnPlayAgain();

 protected:
  void OnCreate() override;
  void OnStartUp() override;
  void OnDestroyed() override;

 private:
  static bool AnyHasMove(const std::vector<TokenController*>& tokens);
  static void SetClickable(const std::vector<TokenController*>& tokens, bool clickable);
  // Gives the move to red or to yellow: only that side's tokens take taps.
  void GiveTurn(bool red);
  void ShowTurn();
  void ShowWinner(const PlayerController& winner);
};

}  // namespace BlockMove
