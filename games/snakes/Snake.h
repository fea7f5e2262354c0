#pragma once

namespace SnakeAndLadders {

/// A snake of the board: a pawn that ends its move on the head slides down
/// to the tail.
struct Snake {
  int FaceIndex = 0;
  int TailIndex = 0;
};

}  // namespace SnakeAndLadders
