/*
 * Converts between screen pixels and world units, taking position and scale from the same helpers
 * in both directions, so that each conversion undoes the other at z = 0.
 */
#include "engine/Camera.h"

#include "engine/Runtime.h"
#include "engine/ScreenObject.h"

namespace Engine {

// A height of 960 and a size of 5 give 960 / 10 = 96.
float Camera::PixelsPerUnit() { return Screen::height / (2.0f * OrthographicSize()); }

Vec3 Camera::CameraPosition() { return current ? current->transform().Position() : Vec3{0, 0, -10}; }

Vec3 Camera::ScreenToWorldPoint(Vec2 screen) {
  Vec3 c = CameraPosition();
  float ppu = PixelsPerUnit();
  // Screen y grows downwards and world y upwards, hence the minus.
  return {c.x + (screen.x - Screen::width / 2.0f) / ppu, c.y - (screen.y - Screen::height / 2.0f) / ppu, 0};
}

Vec2 Camera::WorldToScreenPoint(Vec3 world) {
  Vec3 c = CameraPosition();
  float ppu = PixelsPerUnit();
  return {Screen::width / 2.0f + (world.x - c.x) * ppu, Screen::height / 2.0f - (world.y - c.y) * ppu};
}

}  // namespace Engine
