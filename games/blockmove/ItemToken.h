#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/Button.h"

namespace BlockMove {

/// One place of the board; a tap on it moves the selected token there.
class ItemToken : public Engine::Component {
 public:
  /// The place's number, 1 to 7.
  int ItemIndex = 0;
  /// Where the place lies in the board's frame.
  Engine::Vec2 ItemPosition;
  /// Whether the place held a token when the current selection was made.
  bool IsOccupied = false;

 protected:
  void OnCreate() override;

 private:
  void OnClick();

  Engine::Button* btn = nullptr;
};

}  // namespace BlockMove
