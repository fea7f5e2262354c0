/*
 * Keeps the tree of objects and converts points between local and world space. No world value is
 * stored: position, rotation and scale are worked out up the chain of parents at each call, so a
 * changed local field counts at once for everything below. A transform is listed either in its
 * parent's children or in the runtime's roots, and the order of that list is the sibling order.
 */
#include "engine/Transform.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/ScreenObject.h"

namespace Engine {
namespace {

Vec3 RotateZ(Vec3 v, float degrees) {
  float r = degrees * DEG2RAD;
  float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace

void Transform::Detach() {
  auto& siblings = parent ? parent->children : Runtime::Get().Roots();
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent = nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  // A loop in the tree would make the walks up the parents endless.
  if (newParent == this || (newParent && newParent->IsChildOf(this))) return;
  Vec3 world = Position();
  Detach();
  parent = newParent;
  (parent ? parent->children : Runtime::Get().Roots()).push_back(this);
  // Only the position is restored; rotation and scale stay local, so their world values may
  // change.
  if (worldPositionStays) SetPosition(world);
  object.HierarchyChanged();
}

Transform* Transform::GetChild(int index) const {
  return index >= 0 && index < ChildCount() ? children[index] : nullptr;
}

int Transform::GetSiblingIndex() const {
  const auto& siblings = parent ? parent->children : Runtime::Get().Roots();
  return static_cast<int>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto& siblings = parent ? parent->children : Runtime::Get().Roots();
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  // Clamped after the removal: with three siblings the last place is 2, and larger values end
  // there too.
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, this);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Transform* Transform::Find(const std::string& path) const {
  auto slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (Transform* child : children) {
    if (child->object.name != head) continue;
    if (slash == std::string::npos) return child;
    // A failed branch does not end the search, so "A/B" is found even if only the second child
    // named A has a B.
    if (Transform* found = child->Find(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent)
    if (t == ancestor) return true;
  return false;
}

Vec3 Transform::Position() const { return parent ? parent->ToWorld(localPosition) : localPosition; }

void Transform::SetPosition(Vec3 world) {
  localPosition = parent ? parent->ToLocal(world) : world;
}

float Transform::WorldRotationZ() const {
  return localEulerAngles.z + (parent ? parent->WorldRotationZ() : 0.0f);
}

Vec3 Transform::WorldScale() const { return parent ? parent->WorldScale().Scaled(localScale) : localScale; }

void Transform::Rotate(Vec3 axis, float angle) {
  Vec3 a = axis.Normalized() * angle;
  localEulerAngles = localEulerAngles + a;
  // fmod keeps the sign: 370 becomes 10, and -370 becomes -10.
  localEulerAngles.z = std::fmod(localEulerAngles.z, 360.0f);
}

Vec3 Transform::ToWorld(Vec3 local) const {
  return Position() + RotateZ(local.Scaled(WorldScale()), WorldRotationZ());
}

Vec3 Transform::ToLocal(Vec3 world) const {
  // Undoes ToWorld in reverse order: shift, turn back, then divide by the scale, where a zero
  // scale gives 0.
  Vec3 v = RotateZ(world - Position(), -WorldRotationZ());
  Vec3 s = WorldScale();
  return {s.x != 0 ? v.x / s.x : 0, s.y != 0 ? v.y / s.y : 0, s.z != 0 ? v.z / s.z : 0};
}

}  // namespace Engine
