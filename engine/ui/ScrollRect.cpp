/*
 * Places a content inside its viewport from a normalised position. Drag turns a distance into a
 * change of that position, SetNormalizedPosition clamps it, and Apply computes the content's local
 * position from it and the current overflow, again on each frame, so size changes are followed.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>

#include "engine/ScreenObject.h"

namespace Engine {

Vec2 ScrollRect::Overflow() const {
  if (!content) return {};
  const Transform& view = viewport ? *viewport : transform();
  // A content smaller than the view has no overflow and stays centred on that axis.
  return {std::max(0.0f, content->size.x - view.size.x), std::max(0.0f, content->size.y - view.size.y)};
}

ScrollRect* ScrollRect::Above(const ScreenObject& from, bool across) {
  for (const Transform* t = &from.transform; t; t = t->Parent())
    if (ScrollRect* scroll = t->object.Get<ScrollRect>(); scroll && (across ? scroll->horizontal : scroll->vertical))
      return scroll;
  return nullptr;
}

void ScrollRect::SetNormalizedPosition(Vec2 value) {
  normalized = {std::clamp(value.x, 0.0f, 1.0f), std::clamp(value.y, 0.0f, 1.0f)};
  Apply();
}

void ScrollRect::Drag(Vec2 delta) {
  Vec2 over = Overflow();
  Vec2 next = normalized;
  // Dividing by the overflow makes Apply move the content by exactly delta: with an overflow of
  // 200, a delta of 50 lowers the position by 0.25. The test avoids dividing by zero.
  if (horizontal && over.x > 0) next.x -= delta.x / over.x;
  if (vertical && over.y > 0) next.y -= delta.y / over.y;
  SetNormalizedPosition(next);
}

void ScrollRect::Apply() {
  if (!content) return;
  Vec2 over = Overflow();
  Vec3 p = content->localPosition;
  if (viewport && content->Parent() == viewport) {
    p.x = over.x * (0.5f - normalized.x);
    // With an overflow of 200, position 1 gives -100, 0.5 gives 0 and 0 gives 100.
    p.y = over.y * (0.5f - normalized.y);
  } else {
    // A content that is not the viewport's child is placed relative to the viewport's own local
    // position.
    Vec3 base = viewport ? viewport->localPosition : Vec3{};
    p.x = base.x + over.x * (0.5f - normalized.x);
    p.y = base.y + over.y * (0.5f - normalized.y);
  }
  content->localPosition = p;
}

}  // namespace Engine
