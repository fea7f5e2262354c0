/*
 * Finds the ladder or snake that starts on a given square by scanning the board's lists; the
 * returned pointer leads into those vectors, so it holds only until they are changed.
 */
#include "games/snakes/BoardManager.h"

#include "engine/Log.h"

namespace SnakeAndLadders {

const Snake* BoardManager::CheckSnake(int index) const {
  for (const Snake& snake : AllSnakes) {
    if (snake.FaceIndex != index) continue;
    Engine::Log::Info("Found Snake at position{}", index);
    return &snake;
  }
  return nullptr;
}

const Ladder* BoardManager::CheckLadder(int index) const {
  for (const Ladder& ladder : AllLadders) {
    if (ladder.InitialIndex != index) continue;
    Engine::Log::Info("Found Ladder at position{}", index);
    return &ladder;
  }
  return nullptr;
}

}  // namespace SnakeAndLadders
