#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <map>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/Graphic.h"

namespace Engine {

/// Lays out and rasterises texts: markup runs, word wrap, line breaks,
/// shrink-to-fit, and a fallback font for letters the main font lacks.
class TextRenderer {
 public:
  explicit TextRenderer(SDL_Renderer* renderer);
  ~TextRenderer();
  TextRenderer(const TextRenderer&) = delete;
  TextRenderer& operator=(const TextRenderer&) = delete;

  struct Block {
    SDL_Texture* texture = nullptr;
    int w = 0;
    int h = 0;
  };
  /// The text laid out for a box of boxW × boxH pixels; each line is aligned
  /// inside the block, and the caller places the block inside the box.
  Block Render(const Text& text, Color tint, int boxW, int boxH, float pixelsPerUnit);

  /// Font files used, for the log.
  static std::string FontDescription();

 private:
  struct Token {
    std::string text;
    bool bold;
    SDL_Color color;
    bool newline = false;
    bool space = false;
    int w = 0;
  };
  TTF_Font* Font(bool bold, int px, bool fallback);
  bool Covers(TTF_Font* font, const std::string& utf8) const;
  TTF_Font* FontFor(const Token& t, int px);

  SDL_Renderer* renderer;
  std::map<std::tuple<bool, int, bool>, TTF_Font*> fonts;
  std::map<std::string, Block> cache;
};

}  // namespace Engine
