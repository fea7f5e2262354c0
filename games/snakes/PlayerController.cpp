#include "games/snakes/PlayerController.h"

#include "app/multiplayer/SoundManager.h"
#include "games/snakes/BoardManager.h"
#include "games/snakes/DiceManager.h"
#include "games/snakes/GameManager.h"

namespace SnakeAndLadders {
namespace {

using Engine::Tween;
using Engine::TweenOptions;
using Engine::TweenParams;

Engine::Vec3 PlaceOf(int square) { return BoardManager::Instance->AllPositions[square - 1]->Position(); }

}  // namespace

void PlayerController::SetMyTurn() { DiceManager::Instance->SetMyDice(DiceButton); }

void PlayerController::UpdateMyToken(int value) {
  myDiceValue = value;
  if (MyCurrentIndex > BoardManager::SQUARES || MyCurrentIndex + value > BoardManager::SQUARES) {
    GameManager::Instance->ChangeTurn();
    return;
  }
  if (!canMove) {
    if (value != 1) {
      UpdateTurn();
      return;
    }
    canMove = true;
  }
  OnAnimationComplete();
}

void PlayerController::OnAnimationComplete() {
  if (counter != myDiceValue) {
    int i = MyCurrentIndex;
    MyCurrentIndex = i + 1;
    AnimateToken(&Pawn->gameObject, i);
    counter++;
    if (SoundManager::Instance) SoundManager::Instance->PlayTapSound();
    return;
  }
  counter = 0;
  TweenOptions end;
  end.onCompleteParams = {{"value1", MyCurrentIndex}};
  end.onComplete = [this](const TweenParams& params) { OnCompleteMove(params); };
  Tween::Wait(Pawn->gameObject, end);
}

void PlayerController::AnimateToken(Engine::GameObject* go, int index) {
  TweenOptions step{.duration = STEP_SECONDS, .ease = Engine::Ease::InOutSine};
  step.onComplete = [this](const TweenParams&) { OnAnimationComplete(); };
  Tween::MoveTo(*go, PlaceOf(index + 1), step);
}

void PlayerController::OnCompleteMove(const TweenParams& cmpParams) {
  auto param = cmpParams.find("value1");
  const int* square = param != cmpParams.end() ? std::get_if<int>(&param->second) : nullptr;
  int s = square ? *square : MyCurrentIndex;
  BoardManager& board = *BoardManager::Instance;
  const Ladder* ladder = board.CheckLadder(s);
  const Snake* snake = board.CheckSnake(s);
  if (!ladder && !snake) {
    UpdateTurn();
    return;
  }
  MyCurrentIndex = ladder ? ladder->FinalIndex : snake->TailIndex;
  TweenOptions shortcut{.duration = SHORTCUT_SECONDS, .delay = SHORTCUT_DELAY, .ease = Engine::Ease::Linear};
  shortcut.onComplete = [this](const TweenParams&) { OnCompleteAdditionalMove(); };
  Tween::MoveTo(Pawn->gameObject, PlaceOf(MyCurrentIndex), shortcut);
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
