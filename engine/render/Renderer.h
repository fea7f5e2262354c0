#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/render/ShapeCache.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/TextRenderer.h"
#include "engine/ui/DrawList.h"

namespace Engine {

/// Draws the draw list into any SDL renderer: a window's, or a software one
/// on an off-screen surface.
class Renderer {
 public:
  Renderer(SDL_Renderer* target, const std::string& imageFolder);

  /// Draws the items over the background; with a region, only inside it,
  /// leaving the rest of the target as it was.
  void Draw(const std::vector<DrawItem>& items, Color background, const SDL_Rect* region = nullptr);
  /// The pixels that drawing the item may touch: its rectangle, or a text's
  /// laid-out block, turned by its rotation, inside its clip, with a pixel to
  /// spare for smoothed edges. Empty when it draws nothing.
  SDL_Rect Bounds(const DrawItem& item);
  /// Intrinsic size of a picture (for keeping its proportions).
  Vec2 NaturalSize(const std::string& sprite) { return sprites.NaturalSize(sprite); }

 private:
  void DrawImage(const Image& image, const DrawItem& item);
  void DrawText(const Text& text, const DrawItem& item);
  void DrawUpright(SDL_Texture* texture, Rect r, SDL_Color color);
  void DrawQuad(SDL_Texture* texture, Rect r, float rotation, SDL_Color color, float u1 = 1, float v0 = 0);
  void DrawRadial(SDL_Texture* texture, Rect r, float rotation, SDL_Color color, float fill, bool clockwise);
  void DrawRounded(Rect r, float rotation, SDL_Color color, float radius);
  void SetClip(const DrawItem& item, const SDL_Rect* region);
  Rect PlaceText(const Text& text, Rect box, const TextRenderer::Block& block) const;

  SDL_Renderer* renderer;
  SpriteCache sprites;
  TextRenderer texts;
  ShapeCache shapes;
  // A software target draws rounded panels from kept pictures; a GPU fills
  // the triangles at no cost worth the pictures' memory.
  bool keepsShapes = false;
};

}  // namespace Engine
