#pragma once

#include <cstdint>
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

/// Where the item is drawn: an upright one at whole pixels, so that moving
/// it by less than half a pixel changes nothing on the screen.
Rect DrawnRect(const DrawItem& item);

/// A digest of everything that decides how the screen looks: its size and
/// background, and of each item where it lies, its tint and clip, and its
/// picture's or text's own settings. Two screens of the same digest look
/// the same.
std::uint64_t Fingerprint(const std::vector<DrawItem>& items, Color background);
/// The same for one item.
std::uint64_t Fingerprint(const DrawItem& item);

/// Whether the screen point lies inside the item's (rotated) rectangle and clip.
bool HitsItem(const DrawItem& item, Vec2 screen);

}  // namespace Engine
