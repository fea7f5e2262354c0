/*
 * Converts between the interface's centred, y-up units and screen pixels, and works out where an
 * object's rectangle lands on the screen.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/Camera.h"
#include "engine/Runtime.h"
#include "engine/ScreenObject.h"

namespace Engine {

float Canvas::Scale() {
  // The smaller ratio makes the whole reference area fit: 1080 × 2400 gives min(2, 2.5) = 2,
  // leaving spare height.
  return std::min(Screen::width / REFERENCE_WIDTH, Screen::height / REFERENCE_HEIGHT);
}

Vec2 Canvas::ToScreen(Vec3 p) {
  float s = Scale();
  return {Screen::width / 2.0f + p.x * s, Screen::height / 2.0f - p.y * s};
}

Vec2 Canvas::FromScreen(Vec2 screen) {
  float s = Scale();
  return {(screen.x - Screen::width / 2.0f) / s, (Screen::height / 2.0f - screen.y) / s};
}

ScreenPlacement PlaceOnScreen(const Transform& t) {
  bool inCanvas = t.object.FindAbove<Canvas>() != nullptr;
  Vec3 world = t.Position();
  Vec3 scale = t.WorldScale();
  ScreenPlacement out;
  out.pixelsPerUnit = inCanvas ? Canvas::Scale() : Camera::PixelsPerUnit();
  Vec2 centre = inCanvas ? Canvas::ToScreen(world) : Camera::WorldToScreenPoint(world);
  // A negative scale mirrors an object; its rectangle still needs a positive size.
  float w = std::abs(t.size.x * scale.x) * out.pixelsPerUnit;
  float h = std::abs(t.size.y * scale.y) * out.pixelsPerUnit;
  out.rect = {centre.x - w / 2, centre.y - h / 2, w, h};
  out.rotation = t.WorldRotationZ();
  return out;
}

}  // namespace Engine
