#pragma once

#include "app/helper/Utils.h"
#include "engine/Component.h"

namespace BlockMove {

/// One side of the board.
class PlayerController : public Engine::Component {
 public:
  Players PlayerType = Players::None;
  /// This side is to move.
  bool IsMyTurn = false;
};

}  // namespace BlockMove
