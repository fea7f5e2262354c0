/*
 * Turns pointer events into per-frame flags and an ordered list, so a press and release within one
 * frame both stay visible.
 */
#include "engine/Input.h"

namespace Engine {

void Input::PointerDown(Vec2 p) {
  position = p;
  pressedThisFrame = true;
  held = true;
  events.push_back({true, p});
}

void Input::PointerUp(Vec2 p) {
  position = p;
  releasedThisFrame = true;
  held = false;
  events.push_back({false, p});
}

// Leaves held and position alone, since a press can span frames.
void Input::EndFrame() {
  pressedThisFrame = releasedThisFrame = false;
  typed.clear();
  keys.clear();
  scroll = 0;
  events.clear();
}

void Input::Reset() {
  EndFrame();
  held = false;
  position = {};
}

}  // namespace Engine
