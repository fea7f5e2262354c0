#pragma once

#include "engine/Component.h"
#include "engine/ScreenObject.h"
#include "engine/Transform.h"
#include "engine/Tween.h"

namespace SnakeAndLadders {

/// One pawn: enters the board with a roll of 1, walks each roll square by
/// square, then climbs a ladder or slides down a snake where the walk ends.
/// A roll replayed from the match's record lands at once.
class PlayerController : public Engine::Component {
 public:
  static constexpr float STEP_SECONDS = 0.25f;
  static constexpr float SHORTCUT_DELAY = 0.15f;
  static constexpr float SHORTCUT_SECONDS = 0.5f;

  Engine::Transform* Pawn = nullptr;
  // Where the die is shown while this player is to roll.
  Engine::Transform* DiceButton = nullptr;

  void SetMyTurn();
  /// The pawn has entered the board (with a roll of 1).
  bool OnBoard() const { return canMove; }
  void UpdateMyToken(int value);
  void UpdateTurn();

 private:
  void AnimateToken(Engine::ScreenObject* go, int index);
  // The whole move of a roll at once: the walk, then the ladder or snake.
  void LandToken(int value);
  void OnAnimationComplete();
  void OnCompleteMove(int square);
  void OnCompleteAdditionalMove();

  int MyCurrentIndex = 0;
  bool canMove = false;
  int myDiceValue = 0;
  int counter = 0;
};

}  // namespace SnakeAndLadders
