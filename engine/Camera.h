#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

/// The orthographic camera that shows world objects. The most recently
/// enabled camera is the main one; without one, a camera at the origin with
/// orthographic size 5 is assumed.
class Camera : public Component {
 public:
  /// Half of the visible height, in world units.
  float orthographicSize = 5;
  Color backgroundColor = Color::Hex(0x1B1036);

  static Camera* main() { return current; }

  /// Screen pixels (origin top-left, y down) to world coordinates at z = 0.
  static Vec3 ScreenToWorldPoint(Vec2 screen);
  static Vec2 WorldToScreenPoint(Vec3 world);
  static float PixelsPerUnit();
  static Vec3 CameraPosition();
  static float OrthographicSize() { return current ? current->orthographicSize : 5.0f; }

 protected:
  void OnActivate() override { current = this; }
  void OnDeactivate() override {
    if (current == this) current = nullptr;
  }

 private:
  static inline Camera* current = nullptr;
};

}  // namespace Engine
