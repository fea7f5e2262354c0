#pragma once

#include "engine/Component.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace Bingo {

/// One cell of the player's card: its number, its button and its mark.
class ItemBlock : public Engine::Component {
 public:
  int ItemValue = 0;
  Engine::Text* NumberText = nullptr;
  /// The tile; pressed in while a finger holds the cell.
  Engine::Image* Face = nullptr;
  Engine::ScreenObject* ShowOccupied = nullptr;
  /// Place on the card, row × 5 + column.
  int Index = 0;

  /// Shows the cell's number as called: the mark on, the button off.
  void ShowCalled();
  /// Gives the cell another number, shown at once.
  void ShowNumber(int value);

 protected:
  void OnCreate() override;
  void OnStartUp() override;
  void OnFrame(float frameSeconds) override;

 private:
  static constexpr float PRESSED_SHADE = 0.78f;
  static constexpr float PRESSED_SCALE = 0.92f;

  void OnClick();

  Engine::Button* thisButton = nullptr;
};

}  // namespace Bingo
