/*
 * Gives a button its tint by state and lets only running, interactable ones click.
 */
#include "engine/ui/Button.h"

namespace Engine {

Color Button::StateTint() const {
  if (!interactable) return {0.6f, 0.6f, 0.6f, 0.6f};
  if (pressed) return {0.8f, 0.8f, 0.8f, 1};
  return Color::White();
}

void Button::Click() {
  // The handlers run before Click returns.
  if (interactable && IsRunning()) onClick.CallLater();
}

}  // namespace Engine
