#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

/// Marks the root of a screen-space interface. Its descendants are laid out
/// in reference pixels (REFERENCE_WIDTH × REFERENCE_HEIGHT, origin at the
/// centre, y up), scaled uniformly to fit the screen and drawn above world
/// objects, canvases with a higher sorting order on top; a canvas with a
/// negative sorting order is a backdrop drawn behind the world objects.
class Canvas : public Component {
 public:
  static constexpr float REFERENCE_WIDTH = 540;
  static constexpr float REFERENCE_HEIGHT = 960;

  int sortingOrder = 0;

  /// Screen pixels per reference pixel.
  static float Scale();
  static Vec2 ToScreen(Vec3 canvasPoint);
  static Vec2 FromScreen(Vec2 screen);
};

/// Clips the drawing and the hit-testing of its descendants to its rectangle.
class RectMask : public Component {};

/// Where an object's rectangle lies on the screen, in pixels.
struct ScreenPlacement {
  Rect rect;          // axis-aligned, unrotated
  float rotation = 0; // degrees, counter-clockwise on screen
  float pixelsPerUnit = 1;
};

/// The placement of `t`, in its canvas if it has one, else through the camera.
ScreenPlacement PlaceOnScreen(const class Transform& t);

}  // namespace Engine
