#pragma once

#include "app/match/Match.h"
#include "engine/Component.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "games/die/RollHandOver.h"
#include "net/Value.h"

namespace DiceGame {

/// One online dice race: a tug of war over one token. Each roll pushes the
/// token that many steps toward the roller's goal, on both devices; the
/// local goal is at the bottom (-11), the opponent's at the top (+11).
/// A roll replayed from the match's record moves the token at once.
class GameManager : public Engine::Component {
 public:
  static inline GameManager* Instance = nullptr;

  static constexpr int ROLL = Die::RollHandOver::ROLL;
  static constexpr int TURN = Die::RollHandOver::TURN;
  static constexpr float GOAL = 11;
  static constexpr float STEP_SECONDS = 0.25f;

  Engine::Transform* Token = nullptr;
  Engine::Button* DiceButton = nullptr;
  Engine::Transform* OpponentDiceButton = nullptr;
  Engine::Image* MyEndPoint = nullptr;
  Engine::Image* OpponentEndPoint = nullptr;
  /// Whose turn it is, and what to do on one's own.
  Engine::Text* TurnText = nullptr;
  /// The screen's match: the turn, the ending and the events.
  Match* match = nullptr;

  void CallDice(int value);
  void SetMyTurn();
  void ChangeTurn();
  void UpdateToken(int value);
  void CheckGameOver();

  /// The die rolls and turn hand-overs of this game.
  void OnEvent(int code, const Net::Value& payload);

 protected:
  void OnCreate() override;
  void OnStartUp() override;
  void OnDestroyed() override {
    if (Instance == this) Instance = nullptr;
  }

 private:
  void ShowTurn(bool mine);
  void AnimateToken();
  void MoveToken();
  // The whole walk of the roll at once, for a roll replayed from the
  // match's record.
  void LandToken();

  int myDiceValue = 0;
  int counter = 0;
  Die::RollHandOver handOver;
};

}  // namespace DiceGame
