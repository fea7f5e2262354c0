#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/Button.h"

namespace BlockMove {

/// One token; a tap on it selects it for a move.
class TokenController : public Engine::Component {
 public:
  /// The number of the place the token stands on.
  int TokenIndex = 0;

  /// Whether the empty place is next to this token's place.
  bool HasMove() const;
  /// Moves the token to place `value`, shown at `position` in the board's frame.
  void UpdateToken(int value, Engine::Vec2 position);
  void SetClickable(bool clickable);

 protected:
  void OnCreate() override;

 private:
  void OnSelect();

  Engine::Button* btn = nullptr;
};

}  // namespace BlockMove
