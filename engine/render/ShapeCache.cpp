/*
 * Builds rounded rectangles as triangle fans and keeps painted pictures of them for reuse. Rounded
 * looks a picture up by size, radius and colour, or paints one on a temporary surface and copies
 * it into a texture of the target renderer. MakeRoom then drops the least recently used pictures
 * to stay within the memory budget.
 */
#include "engine/render/ShapeCache.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"

namespace Engine {

SDL_FPoint Turn(Rect r, float dx, float dy, float rotation) {
  Vec2 c = r.Center();
  // Screen y grows downwards, so the angle is negated to turn counter-clockwise: at 90 degrees a
  // point 10 right of the centre lands 10 above it.
  float a = -rotation * DEG2RAD;
  return {c.x + dx * std::cos(a) - dy * std::sin(a), c.y + dx * std::sin(a) + dy * std::cos(a)};
}

Fan RoundedFan(Rect r, float rotation, SDL_Color color, float radius) {
  const int arc = 10;
  Fan fan;
  float hw = r.w / 2, hh = r.h / 2;
  fan.vertices.push_back({Turn(r, 0, 0, rotation), color, {0, 0}});
  // Each row holds an arc's centre and start angle. With y downwards, -90 points up, so the
  // outline runs clockwise from the top right corner.
  const float corners[4][3] = {{hw - radius, -hh + radius, -90},
                               {hw - radius, hh - radius, 0},
                               {-hw + radius, hh - radius, 90},
                               {-hw + radius, -hh + radius, 180}};
  for (const auto& c : corners) {
    for (int i = 0; i <= arc; ++i) {
      float a = (c[2] + 90.0f * i / arc) * DEG2RAD;
      fan.vertices.push_back(
          {Turn(r, c[0] + std::cos(a) * radius, c[1] + std::sin(a) * radius, rotation), color, {0, 0}});
    }
  }
  int n = static_cast<int>(fan.vertices.size()) - 1;
  // Four arcs of 11 points give n = 44; the modulo joins point 44 back to point 1 and closes the
  // outline.
  for (int i = 1; i <= n; ++i) fan.indices.insert(fan.indices.end(), {0, i, i % n + 1});
  return fan;
}

ShapeCache::~ShapeCache() {
  for (auto& [key, entry] : shapes) SDL_DestroyTexture(entry.texture);
}

SDL_Texture* ShapeCache::Rounded(int w, int h, float radius, SDL_Color color) {
  if (w <= 0 || h <= 0) return nullptr;
  Key key{w, h, radius, static_cast<std::uint32_t>(color.r) << 24 | color.g << 16 | color.b << 8 | color.a};
  if (auto it = shapes.find(key); it != shapes.end()) {
    it->second.lastUse = ++uses;
    return it->second.texture;
  }
  // The fan is filled without blending into a clear surface, so each pixel
  // it covers holds the colour as the fan would blend it in.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* painter = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  SDL_Texture* texture = nullptr;
  if (painter) {
    SDL_SetRenderDrawBlendMode(painter, SDL_BLENDMODE_NONE);
    Fan fan = RoundedFan({0, 0, static_cast<float>(w), static_cast<float>(h)}, 0, color, radius);
    SDL_RenderGeometry(painter, nullptr, fan.vertices.data(), static_cast<int>(fan.vertices.size()),
                       fan.indices.data(), static_cast<int>(fan.indices.size()));
    // Drawing may still be queued, and it must reach the surface before the texture is copied from
    // it.
    SDL_RenderFlush(painter);
    SDL_DestroyRenderer(painter);
    texture = SDL_CreateTextureFromSurface(renderer, surface);
  }
  if (surface) SDL_FreeSurface(surface);
  // One check covers a failed surface, painter or texture, since each leaves the texture null.
  if (!texture) {
    Log::Warn("cannot keep a rounded {}x{} panel as a picture: {}", w, h, SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  std::uint64_t size = static_cast<std::uint64_t>(w) * h * 4;
  // Room is made before the insertion, so the new picture cannot be evicted by its own arrival.
  MakeRoom(size);
  shapes[key] = {texture, size, ++uses};
  bytes += size;
  return texture;
}

void ShapeCache::MakeRoom(std::uint64_t wanted) {
  // A picture larger than the whole budget empties the cache and is still kept; the empty check
  // ends the loop.
  while (!shapes.empty() && bytes + wanted > MAX_BYTES) {
    auto oldest = std::min_element(shapes.begin(), shapes.end(),
                                   [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
    SDL_DestroyTexture(oldest->second.texture);
    bytes -= oldest->second.bytes;
    shapes.erase(oldest);
  }
}

}  // namespace Engine
