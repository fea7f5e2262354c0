#pragma once

#include "games/snakes/DiceManager.h"

namespace DiceGame {

/// The dice race's die: the snakes-and-ladders die, sending its rolls to the
/// race and handing each animated roll to the token.
class DiceManager : public SnakeAndLadders::DiceManager {
 public:
  static inline DiceManager* Instance = nullptr;

 protected:
  void OnCreate() override { Instance = this; }
  void OnDestroyed() override {
    if (Instance == this) Instance = nullptr;
  }
  void SendRoll(int value) override;
  void MoveRoll(int value) override;
};

}  // namespace DiceGame
