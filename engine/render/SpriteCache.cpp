/*
 * Turns named picture files into SDL textures, one for each combination of name, width and height.
 * Get has Load read the file into a surface, uploads that to the renderer and remembers the
 * texture, or remembers the name as failed. NaturalSize uses the same Load but keeps only the
 * dimensions.
 */
#include "engine/render/SpriteCache.h"

#include <SDL_image.h>

#include <filesystem>

#include "engine/Log.h"

namespace Engine {

SpriteCache::SpriteCache(SDL_Renderer* r, std::string imageFolder) : renderer(r), folder(std::move(imageFolder)) {}

SpriteCache::~SpriteCache() {
  for (auto& [key, texture] : textures) SDL_DestroyTexture(texture);
}

SDL_Surface* SpriteCache::Load(const std::string& name, int w, int h) {
  std::string svg = folder + "/" + name + ".svg";
  if (std::filesystem::exists(svg)) {
    SDL_RWops* rw = SDL_RWFromFile(svg.c_str(), "rb");
    if (!rw) return nullptr;
    // With 0 × 0, as NaturalSize passes, SDL_image uses the size given in the SVG itself.
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return s;
  }
  std::string png = folder + "/" + name + ".png";
  if (std::filesystem::exists(png)) return IMG_Load(png.c_str());
  return nullptr;
}

Vec2 SpriteCache::NaturalSize(const std::string& name) {
  if (auto it = natural.find(name); it != natural.end()) return it->second;
  Vec2 size;
  if (SDL_Surface* s = Load(name, 0, 0)) {
    size = {static_cast<float>(s->w), static_cast<float>(s->h)};
    SDL_FreeSurface(s);
  }
  natural[name] = size;
  return size;
}

SDL_Texture* SpriteCache::Get(const std::string& name, int w, int h) {
  // A zero would reach the SVG loader as a request for the file's own size.
  w = std::max(1, w);
  h = std::max(1, h);
  auto key = std::make_tuple(name, w, h);
  if (auto it = textures.find(key); it != textures.end()) return it->second;
  if (missing.count(name)) return nullptr;
  SDL_Surface* surface = Load(name, w, h);
  if (!surface) {
    missing.insert(name);
    Log::Error("picture '{}' not found in {}", name, folder);
    return nullptr;
  }
  // The cache owns its textures and empties itself as a whole, so a pointer from Get may be dead
  // after a later Get.
  if (textures.size() >= MAX_TEXTURES) {
    for (auto& [k, t] : textures) SDL_DestroyTexture(t);
    textures.clear();
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  SDL_FreeSurface(surface);
  if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  textures[key] = texture;
  return texture;
}

}  // namespace Engine
