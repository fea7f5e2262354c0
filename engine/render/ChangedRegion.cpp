/*
 * Finds what to redraw by comparing two frames item by item: LooksOf records each item's digest
 * and pixels, and ChangedRegion joins the old and new pixels of items whose digest changed.
 */
#include "engine/render/ChangedRegion.h"

#include "engine/render/Renderer.h"

namespace Engine {

std::vector<ItemLook> LooksOf(const std::vector<DrawItem>& items, Renderer& renderer) {
  std::vector<ItemLook> looks;
  looks.reserve(items.size());
  for (const DrawItem& item : items)
    looks.push_back({item.graphic, Fingerprint(item), item.tint.a > 0 ? renderer.Bounds(item) : SDL_Rect{}});
  return looks;
}

std::optional<SDL_Rect> ChangedRegion(const std::vector<ItemLook>& before, const std::vector<ItemLook>& now,
                                      int width, int height) {
  if (before.size() != now.size()) return std::nullopt;
  SDL_Rect region{0, 0, 0, 0};
  auto add = [&](const SDL_Rect& r) {
    if (SDL_RectEmpty(&r)) return;
    if (SDL_RectEmpty(&region)) region = r;
    else SDL_UnionRect(&region, &r, &region);
  };
  for (size_t i = 0; i < now.size(); ++i) {
    if (before[i].graphic != now[i].graphic) return std::nullopt;
    if (before[i].digest == now[i].digest) continue;
    // An item moved from {10,10,20,20} to {50,10,20,20} gives {10,10,60,20}: its old place must be
    // painted over too.
    add(before[i].bounds);
    add(now[i].bounds);
  }
  SDL_Rect screen{0, 0, width, height};
  // Bounds can reach past the screen, so the result is cut to it.
  if (SDL_RectEmpty(&region) || !SDL_IntersectRect(&region, &screen, &region)) return SDL_Rect{0, 0, 0, 0};
  return region;
}

}  // namespace Engine
