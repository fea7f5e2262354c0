#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

class ScreenObject;

/// Shows a part of a content larger than its viewport. The normalised
/// position runs from 0 to 1 on each axis: x = 0 shows the left edge,
/// y = 1 the top. Dragging and the mouse wheel move it.
class ScrollRect : public Component {
 public:
  Transform* content = nullptr;
  /// The visible window; the scroll view's own rectangle when unset.
  Transform* viewport = nullptr;
  bool horizontal = false;
  bool vertical = true;
  /// Reference pixels moved per wheel step.
  float scrollSensitivity = 60;

  Vec2 NormalizedPosition() const { return normalized; }
  void SetNormalizedPosition(Vec2 value);
  float VerticalNormalizedPosition() const { return normalized.y; }
  void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition({normalized.x, value}); }
  float HorizontalNormalizedPosition() const { return normalized.x; }
  void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition({value, normalized.y}); }

  /// The nearest scroll view on `from` or above it that moves across
  /// (`across`) or up and down: a wheel or drag along one axis passes a
  /// scroll view of the other axis by, to the one that contains it.
  static ScrollRect* Above(const ScreenObject& from, bool across);

  /// Moves the content by `delta` of its own units, as a drag does.
  void Drag(Vec2 delta);

 protected:
  void OnStartUp() override { Apply(); }
  void OnFrame(float) override { Apply(); }

 private:
  Vec2 Overflow() const;
  void Apply();

  Vec2 normalized{0, 1};
};

}  // namespace Engine
