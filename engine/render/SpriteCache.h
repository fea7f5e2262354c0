#pragma once

#include <SDL.h>

#include <map>
#include <set>
#include <string>
#include <tuple>

#include "engine/Math.h"

namespace Engine {

/// Pictures rasterised at the size they are drawn, per renderer. SVG files
/// are drawn anew for each size, so they stay sharp at any window scale.
class SpriteCache {
 public:
  SpriteCache(SDL_Renderer* renderer, std::string imageFolder);
  ~SpriteCache();
  SpriteCache(const SpriteCache&) = delete;
  SpriteCache& operator=(const SpriteCache&) = delete;

  /// The picture at w × h pixels, or nullptr (logged once) if it is missing.
  SDL_Texture* Get(const std::string& name, int w, int h);
  /// The picture's own size, from its file; {0, 0} if it is missing.
  Vec2 NaturalSize(const std::string& name);

 private:
  SDL_Surface* Load(const std::string& name, int w, int h);

  static constexpr size_t MAX_TEXTURES = 512;
  SDL_Renderer* renderer;
  std::string folder;
  std::map<std::tuple<std::string, int, int>, SDL_Texture*> textures;
  std::map<std::string, Vec2> natural;
  std::set<std::string> missing;
};

}  // namespace Engine
