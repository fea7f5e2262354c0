#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "engine/Math.h"

namespace Engine {

/// A point of the rectangle r, given in its unrotated frame relative to the
/// centre, turned by `rotation` degrees counter-clockwise on screen.
SDL_FPoint Turn(Rect r, float dx, float dy, float rotation);

/// The triangles of a rectangle with rounded corners: a fan from its centre
/// round the arcs of the corners, turned by `rotation` degrees.
struct Fan {
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
};
Fan RoundedFan(Rect r, float rotation, SDL_Color color, float radius);

/// Upright rounded rectangles rasterised once for each size, corner and
/// colour. A software target fills each triangle of a fan through a scratch
/// surface the size of its bounds and blends all of that surface in, so a
/// large panel costs its area many times over in every frame that draws it;
/// its picture from here is one copy.
class ShapeCache {
 public:
  explicit ShapeCache(SDL_Renderer* renderer) : renderer(renderer) {}
  ~ShapeCache();
  ShapeCache(const ShapeCache&) = delete;
  ShapeCache& operator=(const ShapeCache&) = delete;

  /// The fan of a w × h rectangle with corners of `radius` pixels in
  /// `color`, to be drawn at a whole pixel: the pixels of the fan drawn
  /// there, but for an edge pixel that the fan's floating-point corners
  /// may round the other way at some places. nullptr if it cannot be made.
  SDL_Texture* Rounded(int w, int h, float radius, SDL_Color color);

 private:
  struct Entry {
    SDL_Texture* texture;
    std::uint64_t bytes;
    std::uint64_t lastUse;
  };
  using Key = std::tuple<int, int, float, std::uint32_t>;

  void MakeRoom(std::uint64_t bytes);

  /// The pictures kept at once; the ones drawn longest ago go first.
  static constexpr std::uint64_t MAX_BYTES = 64ull << 20;
  SDL_Renderer* renderer;
  std::map<Key, Entry> shapes;
  std::uint64_t bytes = 0;
  std::uint64_t uses = 0;
};

}  // namespace Engine
