#pragma once

#include <optional>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace Engine {

/// One graphic to draw, back to front, with where it lands on the screen.
struct DrawItem {
  Graphic* graphic;
  ScreenPlacement place;
  std::optional<Rect> clip;
  Color tint;  // the graphic's colour times its button's state
};

/// Every active graphic in drawing order: canvases with a negative sorting
/// order (backdrops), world objects by sorting order, then the other
/// canvases by sorting order; inside a canvas, tree order.
std::vector<DrawItem> CollectDrawList();

/// Whether the screen point lies inside the item's (rotated) rectangle and clip.
bool HitsItem(const DrawItem& item, Vec2 screen);

}  // namespace Engine
