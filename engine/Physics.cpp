/*
 * Casts rays against axis-aligned boxes in the x-y plane. Colliders join a shared list in
 * OnActivate and leave it in OnDeactivate; RaycastAll walks that list, filters by layer, tests
 * each box and sorts the hits by distance.
 */
#include "engine/Physics.h"

#include <algorithm>
#include <cmath>

#include "engine/ScreenObject.h"

namespace Engine {
namespace {

// The colliders that take part now, in the order they were enabled.
std::vector<Collider*>& Enabled() {
  static std::vector<Collider*> colliders;
  return colliders;
}

// Where the segment o + t·d, 0 ≤ t ≤ length, first meets the box, by the slab
// method; false if it misses.
bool Meets(Vec2 o, Vec2 d, float length, Vec2 centre, Vec2 half, float& entry) {
  float low = 0, high = length;
  const float origin[2] = {o.x, o.y};
  const float dir[2] = {d.x, d.y};
  const float lo[2] = {centre.x - half.x, centre.y - half.y};
  const float hi[2] = {centre.x + half.x, centre.y + half.y};
  for (int axis = 0; axis < 2; ++axis) {
    // A ray parallel to this pair of sides never crosses them, so it misses unless it already runs
    // between them; dividing by 0 is avoided.
    if (dir[axis] == 0) {
      if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) return false;
      continue;
    }
    float t1 = (lo[axis] - origin[axis]) / dir[axis];
    float t2 = (hi[axis] - origin[axis]) / dir[axis];
    // Going in the negative direction, the ray reaches the high side first.
    if (t1 > t2) std::swap(t1, t2);
    low = std::max(low, t1);
    high = std::min(high, t2);
    if (low > high) return false;
  }
  // From (0, 0) along (1, 0), a box centred on (5, 0) with half size (1, 1) gives 4 to 6 on x and
  // no limit on y, so entry is 4.
  entry = low;
  return true;
}

bool Holds(Vec2 centre, Vec2 half, Vec2 p) {
  return std::abs(p.x - centre.x) <= half.x && std::abs(p.y - centre.y) <= half.y;
}

}  // namespace

Vec2 Collider::Center() const {
  Vec3 p = transform().Position();
  return {p.x, p.y};
}

Vec2 Collider::HalfExtents() const {
  Vec3 scale = transform().WorldScale();
  // A negative scale mirrors the box; without abs its low side would lie above its high side.
  return {std::abs(size.x * scale.x) / 2, std::abs(size.y * scale.y) / 2};
}

void Collider::OnActivate() { Enabled().push_back(this); }

void Collider::OnDeactivate() { std::erase(Enabled(), this); }

std::vector<RaycastHit> Physics::RaycastAll(Vec2 origin, Vec2 direction, float maxDistance, int layerMask) {
  std::vector<RaycastHit> hits;
  float length = std::hypot(direction.x, direction.y);
  // Written with a negation so that a NaN distance is refused too.
  if (length == 0 || !(maxDistance >= 0)) return hits;
  Vec2 unit{direction.x / length, direction.y / length};
  for (Collider* c : Enabled()) {
    int layer = c->object().layer;
    // The mask has 32 bits, so a layer outside 0 to 31 has none and must not reach the shift.
    if (layer < 0 || layer > 31 || !(layerMask & LayerMask(layer))) continue;
    Vec2 centre = c->Center(), half = c->HalfExtents();
    float entry = 0;
    if (Holds(centre, half, origin) || !Meets(origin, unit, maxDistance, centre, half, entry)) continue;
    hits.push_back({c, entry});
  }
  // Stable, so hits at equal distances stay in the order their colliders were enabled.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
  return hits;
}

}  // namespace Engine
