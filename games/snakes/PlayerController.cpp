/*
 * Turns a roll into a pawn's move. A live roll alternates between OnAnimationComplete and
 * AnimateToken, one tween per square, and a ladder or snake then adds a last slide; a replayed
 * roll lands in one call. Each path closes with a single ChangeTurn or CheckGameOver, without
 * which the match would stand still.
 */
#include "games/snakes/PlayerController.h"

#include "app/services/SoundManager.h"
#include "games/snakes/BoardManager.h"
#include "games/snakes/DiceManager.h"
#include "games/snakes/GameManager.h"

namespace SnakeAndLadders {
namespace {

using Engine::Tween;
using Engine::TweenOptions;

// Squares count from 1, so a pawn still at 0 has no place here and must be moved on first.
Engine::Vec3 PlaceOf(int square) { return BoardManager::Instance->AllPositions[square - 1]->Position(); }

}  // namespace

void PlayerController::SetMyTurn() { DiceManager::Instance->SetMyDice(DiceButton); }

void PlayerController::UpdateMyToken(int value) {
  myDiceValue = value;
  // The goal must be hit exactly: from 97 a 3 reaches 100, but a 4 would make 101, so the pawn
  // stays and the turn passes.
  if (MyCurrentIndex > BoardManager::SQUARES || MyCurrentIndex + value > BoardManager::SQUARES) {
    GameManager::Instance->ChangeTurn();
    return;
  }
  if (!canMove) {
    if (value != 1) {
      UpdateTurn();
      return;
    }
    // The opening 1 is also walked, which takes the pawn from 0 to square 1.
    canMove = true;
  }
  if (GameManager::Instance->match->IsReplaying()) LandToken(value);
  else OnAnimationComplete();
}

void PlayerController::LandToken(int value) {
  BoardManager& board = *BoardManager::Instance;
  MyCurrentIndex += value;
  if (const Ladder* ladder = board.CheckLadder(MyCurrentIndex)) MyCurrentIndex = ladder->FinalIndex;
  else if (const Snake* snake = board.CheckSnake(MyCurrentIndex)) MyCurrentIndex = snake->TailIndex;
  Pawn->SetPosition(PlaceOf(MyCurrentIndex));
  UpdateTurn();
}

void PlayerController::OnAnimationComplete() {
  // A roll of 3 from square 10 steps to 11, 12 and 13; the fourth call finds counter at 3 and
  // resets it for the next roll. The index is raised before the tween starts, so it runs ahead of
  // the picture.
  if (counter != myDiceValue) {
    int i = MyCurrentIndex;
    MyCurrentIndex = i + 1;
    AnimateToken(&Pawn->object, i);
    counter++;
    if (SoundManager::Instance) SoundManager::Instance->PlayTapSound();
    return;
  }
  counter = 0;
  TweenOptions end;
  end.whenDone = [this, square = MyCurrentIndex] { OnCompleteMove(square); };
  Tween::Wait(Pawn->object, end);
}

void PlayerController::AnimateToken(Engine::ScreenObject* go, int index) {
  TweenOptions step{.duration = STEP_SECONDS, .ease = Engine::Ease::InOutSine};
  step.whenDone = [this] { OnAnimationComplete(); };
  Tween::MoveTo(*go, PlaceOf(index + 1), step);
}

void PlayerController::OnCompleteMove(int s) {
  BoardManager& board = *BoardManager::Instance;
  const Ladder* ladder = board.CheckLadder(s);
  const Snake* snake = board.CheckSnake(s);
  if (!ladder && !snake) {
    UpdateTurn();
    return;
  }
  // The index jumps before the slide begins, and the square it lands on is not looked up again.
  MyCurrentIndex = ladder ? ladder->FinalIndex : snake->TailIndex;
  TweenOptions shortcut{.duration = SHORTCUT_SECONDS, .delay = SHORTCUT_DELAY, .ease = Engine::Ease::Linear};
  shortcut.whenDone = [this] { OnCompleteAdditionalMove(); };
  Tween::MoveTo(Pawn->object, PlaceOf(MyCurrentIndex), shortcut);
  if (!SoundManager::Instance) return;
  if (ladder) SoundManager::Instance->PlayClimbSound();
  else SoundManager::Instance->PlayFallingSound();
}

void PlayerController::OnCompleteAdditionalMove() { UpdateTurn(); }

void PlayerController::UpdateTurn() {
  if (MyCurrentIndex >= BoardManager::SQUARES) GameManager::Instance->CheckGameOver();
  else GameManager::Instance->ChangeTurn();
}

}  // namespace SnakeAndLadders
