#pragma once

#include "games/die/RollingDie.h"

namespace DiceGame {

/// The dice race's die: its rolls go to the race, and each animated roll
/// moves the token.
class DiceManager : public Die::RollingDie {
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
