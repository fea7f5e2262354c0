#pragma once

#include "engine/Math.h"

/// The two sides of the local block-move game, and no side.
enum class Players { Red = 0, Yellow = 1, None = 2 };

/// A token number and its place on the block-move board.
struct TokenPositions {
  int TokenPosition = 0;
  Engine::Vec2 Position;
};
