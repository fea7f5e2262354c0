#pragma once

namespace SnakeAndLadders {

/// A ladder of the board: a pawn that ends its move on the foot climbs to
/// the top.
struct Ladder {
  int InitialIndex = 0;
  int FinalIndex = 0;
};

}  // namespace SnakeAndLadders
