#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ui/DrawList.h"

namespace Engine {

class Renderer;

/// How one item of a drawn frame looked and which pixels it covered.
struct ItemLook {
  const Graphic* graphic;
  std::uint64_t digest;
  SDL_Rect bounds;
};

std::vector<ItemLook> LooksOf(const std::vector<DrawItem>& items, Renderer& renderer);

/// The part of a `width` × `height` screen that must be drawn again to turn
/// the frame `before` into `now`: the smallest rectangle holding the old and
/// the new pixels of every item that looks different. Empty when nothing
/// changed; nullopt when the items themselves differ (one added, removed or
/// moved in the drawing order), which takes the whole screen.
std::optional<SDL_Rect> ChangedRegion(const std::vector<ItemLook>& before, const std::vector<ItemLook>& now,
                                      int width, int height);

}  // namespace Engine
