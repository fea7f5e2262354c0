#pragma once

#include "app/match/Match.h"
#include "engine/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "games/die/RollHandOver.h"
#include "net/Value.h"

namespace SnakeAndLadders {

class PlayerController;

/// One online match of snakes and ladders. Every roll goes to both devices,
/// and each walks it on the pawn of the player whose turn it is; the roller
/// hands the turn over when its walk is done.
class GameManager : public Engine::Component {
 public:
  static inline GameManager* Instance = nullptr;

  static constexpr int ROLL = Die::RollHandOver::ROLL;
  static constexpr int TURN = Die::RollHandOver::TURN;

  PlayerController* MyPlayer = nullptr;
  PlayerController* OpponentPlayer = nullptr;
  Engine::Button* DiceButton = nullptr;
  /// Whose turn it is, and what the local player's roll must be.
  Engine::Text* TurnText = nullptr;
  /// The screen's match: the turn, the ending and the events.
  Match* match = nullptr;
  // The pawn pictures are drawn in the side colours, so each pawn shows the
  // picture of the colour it is tinted with.
  Engine::Sprite RedPawn;
  Engine::Sprite YellowPawn;

  void CallDice(int value);
  void SetMyTurn();
  void ChangeTurn();
  void MakeMyMove(int value);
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

  Die::RollHandOver handOver;
};

}  // namespace SnakeAndLadders
