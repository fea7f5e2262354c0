#pragma once

#include "games/die/RollingDie.h"

namespace SnakeAndLadders {

/// The snakes-and-ladders die: its rolls go to the match, and each animated
/// roll walks the pawn whose turn it is.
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

}  // namespace SnakeAndLadders
