#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace Engine {

/// A box that ray casts can meet, on its object's physics layer
/// (ScreenObject::layer). The box is `size` world units wide and high, scaled
/// with its object and centred on its object's position in the x-y plane;
/// it stays axis-aligned whatever the object's rotation. It takes part while
/// it is enabled and its object is active.
class Collider : public Component {
 public:
  Vec2 size{1, 1};

  /// The box's centre and its half width and half height, in world units.
  Vec2 Center() const;
  Vec2 HalfExtents() const;

 protected:
  void OnActivate() override;
  void OnDeactivate() override;
};

/// One collider met by a ray cast.
struct RaycastHit {
  Collider* collider = nullptr;
  /// Along the ray, from its origin to where it enters the box.
  float distance = 0;
};

/// Ray casts over the colliders of the running screen.
class Physics {
 public:
  /// The layer mask of one layer: bit n stands for layer n.
  static constexpr int LayerMask(int layer) { return static_cast<int>(1u << layer); }

  /// Every collider on a layer of `layerMask` that the segment from `origin`
  /// in `direction` (taken as a unit direction) of length `maxDistance`
  /// meets, touching included, nearest first. A collider whose box holds the
  /// origin is not reported, so a ray cast from inside a box sees past it.
  /// A zero direction or a negative length meets nothing.
  static std::vector<RaycastHit> RaycastAll(Vec2 origin, Vec2 direction, float maxDistance, int layerMask);
};

}  // namespace Engine
