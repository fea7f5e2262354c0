#pragma once

#include "engine/Component.h"
#include "engine/ui/Event.h"
#include "engine/ui/Graphic.h"

namespace Engine {

/// Calls onClick when a tap that began on it ends on it. The tap reaches it
/// through hit-testing: its own graphic, or any graphic of its children, must
/// be the topmost one under the pointer. While not interactable it is drawn
/// dimmed and ignores taps.
class Button : public Component {
 public:
  bool interactable = true;
  Event<> onClick;

  bool IsPressed() const { return pressed; }
  /// How the button's state tints its own graphics.
  Color StateTint() const;

  void Click();

 private:
  friend class EventSystem;
  bool pressed = false;
};

}  // namespace Engine
