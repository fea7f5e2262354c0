#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/render/SpriteCache.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/DrawList.h"

namespace Engine {

/// Draws the draw list into any SDL renderer: a window's, or a software one
/// on an off-screen surface.
class Renderer {
 public:
  Renderer(SDL_Renderer* target, const std::string& imageFolder);

  void Draw(const std::vector<DrawItem>& items, Color background);
  /// Intrinsic size of a picture (for keeping its proportions).
  Vec2 NaturalSize(const std::string& sprite) { return sprites.NaturalSize(sprite); }

 private:
  void DrawImage(const Image& image, const DrawItem& item);
  void DrawText(const Text& text, const DrawItem& item);
  void DrawQuad(SDL_Texture* texture, Rect r, float rotation, SDL_Color color, float u1 = 1, float v0 = 0);
  void DrawRadial(SDL_Texture* texture, Rect r, float rotation, SDL_Color color, float fill, bool clockwise);
  void DrawRounded(Rect r, float rotation, SDL_Color color, float radius);
  void SetClip(const DrawItem& item);

  SDL_Renderer* renderer;
  SpriteCache sprites;
  TextRenderer texts;
};

}  // namespace Engine
