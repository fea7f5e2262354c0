#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Transform.h"
#include "games/snakes/Ladder.h"
#include "games/snakes/Snake.h"

namespace SnakeAndLadders {

/// The board: where the hundred squares lie and where its snakes and ladders
/// begin and end. Square n (1 to 100) is shown at AllPositions[n - 1].
class BoardManager : public Engine::Component {
 public:
  static inline BoardManager* Instance = nullptr;
  static constexpr int SQUARES = 100;

  std::vector<Engine::Transform*> AllPositions;
  std::vector<Ladder> AllLadders;
  std::vector<Snake> AllSnakes;

  // The first one on that square in array order, or null.
  const Snake* CheckSnake(int index) const;
  const Ladder* CheckLadder(int index) const;

 protected:
  void OnCreate() override { Instance = this; }
  void OnDestroyed() override {
    if (Instance == this) Instance = nullptr;
  }
};

}  // namespace SnakeAndLadders
