#pragma once

#include "engine/Component.h"
#include "games/blockmove/Tokens.h"

namespace BlockMove {

/// One side of the board.
class PlayerController : public Engine::Component {
 public:
  Players PlayerType = Players::None;
  /// This side is to move.
  bool IsMyTurn = false;
};

}  // namespace BlockMove
