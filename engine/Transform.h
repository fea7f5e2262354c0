#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"

namespace Engine {

class ScreenObject;

/// Place of an object: local position, rotation (Euler degrees) and scale
/// relative to its parent, and the rectangle size that pictures, texts and
/// hit-tests use. In a canvas the units are reference pixels (540 × 960,
/// origin at the centre, y up); elsewhere they are world units. The position
/// is the centre of the rectangle.
class Transform {
 public:
  explicit Transform(ScreenObject& owner) : object(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  ScreenObject& object;

  Vec3 localPosition;
  Vec3 localEulerAngles;
  Vec3 localScale{1, 1, 1};
  Vec2 size;

  Transform* Parent() const { return parent; }
  /// Moves this object under `newParent` (nullptr: a root). With
  /// `worldPositionStays` the world position is kept, else the local one.
  void SetParent(Transform* newParent, bool worldPositionStays = false);
  const std::vector<Transform*>& Children() const { return children; }
  int ChildCount() const { return static_cast<int>(children.size()); }
  Transform* GetChild(int index) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  /// A descendant by name, or by a path of names joined by '/'.
  Transform* Find(const std::string& path) const;
  bool IsChildOf(const Transform* ancestor) const;

  Vec3 Position() const;
  void SetPosition(Vec3 world);
  /// World rotation about z in degrees (the only rotation drawn in 2-D).
  float WorldRotationZ() const;
  Vec3 WorldScale() const;
  /// Turns by `angle` degrees about `axis` (only the z part turns the picture).
  void Rotate(Vec3 axis, float angle);
  /// A world point expressed in this object's local frame, and back.
  Vec3 ToLocal(Vec3 world) const;
  Vec3 ToWorld(Vec3 local) const;

 private:
  friend class Runtime;
  void Detach();

  Transform* parent = nullptr;
  std::vector<Transform*> children;
};

}  // namespace Engine
