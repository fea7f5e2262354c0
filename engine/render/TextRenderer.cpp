/*
 * Turns a text and its settings into one texture, cached under a key made of the text, its
 * settings, the tint and the box. Render splits the markup runs into word, space and newline
 * tokens, lays them out at falling sizes until they fit, draws them onto one surface and uploads
 * it. Measuring and drawing both choose the font through FontFor, so a token's stored width agrees
 * with what is drawn.
 */
#include "engine/render/TextRenderer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/ui/Markup.h"

namespace Engine {
namespace {

// Font files of the assets folder's fonts/; the first of each list that is
// there is the main font, DejaVu Sans the fallback for letters it lacks.
constexpr const char* REGULAR[] = {"OpenSans-Regular.ttf", "DejaVuSans.ttf"};
constexpr const char* BOLD[] = {"OpenSans-Bold.ttf", "DejaVuSans-Bold.ttf"};
constexpr const char* FALLBACK_REGULAR = "DejaVuSans.ttf";
constexpr const char* FALLBACK_BOLD = "DejaVuSans-Bold.ttf";
constexpr size_t MAX_BLOCKS = 384;

std::string FontPath(const char* file) {
  return (std::filesystem::path(Application::AssetFolder()) / "fonts" / file).string();
}

// Needs n of at least 1. If no file exists the last path is returned all the same, and the failure
// shows when Font tries to open it.
std::string FirstExisting(const char* const* files, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (std::filesystem::exists(FontPath(files[i]))) return FontPath(files[i]);
  return FontPath(files[n - 1]);
}

SDL_Color ToSdl(Color c) {
  // Adding 0.5 rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128. The clamp keeps values
  // outside 0 to 1 from overflowing the byte.
  auto b = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

// Decodes one UTF-8 character at s[i], advancing i; invalid bytes give U+FFFD.
Uint32 NextCodepoint(const std::string& s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  // The lead byte tells how many bytes follow. E2 82 AC has two: E2 leaves 2, adding 82 gives
  // 0x82, adding AC gives 0x20AC.
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  Uint32 cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
  if (c >= 0x80 && extra == 0) return 0xFFFD;
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so the next call starts decoding at it.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

}  // namespace

TextRenderer::TextRenderer(SDL_Renderer* r) : renderer(r) {
  if (!TTF_WasInit()) TTF_Init();
}

// Has to run before the renderer is destroyed and SDL_ttf is shut down, as both still own state
// behind these handles.
TextRenderer::~TextRenderer() {
  for (auto& [k, b] : cache) SDL_DestroyTexture(b.texture);
  for (auto& [k, f] : fonts) TTF_CloseFont(f);
}

std::string TextRenderer::FontDescription() {
  return FirstExisting(REGULAR, 2) + ", " + FirstExisting(BOLD, 2);
}

TTF_Font* TextRenderer::Font(bool bold, int px, bool fallback) {
  auto key = std::make_tuple(bold, px, fallback);
  if (auto it = fonts.find(key); it != fonts.end()) return it->second;
  std::string path = fallback ? FontPath(bold ? FALLBACK_BOLD : FALLBACK_REGULAR)
                              : bold ? FirstExisting(BOLD, 2)
                                     : FirstExisting(REGULAR, 2);
  TTF_Font* font = TTF_OpenFont(path.c_str(), px);
  if (!font) Log::Error("cannot open font {}: {}", path, TTF_GetError());
  // A failed open is stored as null too, so it is logged once per key and not for every token.
  fonts[key] = font;
  return font;
}

bool TextRenderer::Covers(TTF_Font* font, const std::string& utf8) const {
  for (size_t i = 0; i < utf8.size();)
    if (!TTF_GlyphIsProvided32(font, NextCodepoint(utf8, i))) return false;
  return true;
}

// The choice is made for a whole token: one letter the main font lacks moves the entire word to
// the fallback. The result is null only if neither font opens.
TTF_Font* TextRenderer::FontFor(const Token& t, int px) {
  TTF_Font* main = Font(t.bold, px, false);
  if (main && Covers(main, t.text)) return main;
  TTF_Font* fallback = Font(t.bold, px, true);
  return fallback ? fallback : main;
}

// The returned texture belongs to the cache and lives until the cache is emptied, so callers must
// neither destroy it nor keep it across later calls.
TextRenderer::Block TextRenderer::Render(const Text& text, Color tint, int boxW, int boxH, float ppu) {
  if (text.text.empty() || boxW <= 0) return {};
  // A font size of 20 at 1.5 pixels per unit gives 30.
  int px = std::max(4, static_cast<int>(std::lround(text.fontSize * ppu)));
  SDL_Color base = ToSdl(tint);
  // Whatever changes the pixels has to be part of the key, or a stale block would be returned. The
  // colour is included because it is baked into the texture, the box because wrapping and
  // shrinking depend on it.
  std::string key = text.text + '\x1f' + std::to_string(px) + '/' + std::to_string(text.bold) +
                    std::to_string(text.richText) + std::to_string(text.wrap) + std::to_string(text.autoShrink) +
                    '/' + std::to_string(static_cast<int>(text.alignment)) + '/' + std::to_string(boxW) + 'x' +
                    std::to_string(boxH) + '/' + std::to_string(text.lineSpacing) + '/' +
                    std::to_string(base.r) + ',' + std::to_string(base.g) + ',' + std::to_string(base.b) + ',' +
                    std::to_string(base.a);
  if (auto it = cache.find(key); it != cache.end()) return it->second;

  // Split the runs into words, spaces and line breaks.
  std::vector<Token> tokens;
  for (const TextRun& run : ParseMarkup(text.text, text.richText)) {
    SDL_Color c = base;
    // A run with its own colour takes only the alpha of the tint, so it fades with the text but
    // keeps its hue.
    if (run.color) c = ToSdl({run.color->r, run.color->g, run.color->b, run.color->a * tint.a});
    bool bold = text.bold || run.bold;
    std::string word;
    auto push = [&](bool space, bool newline, std::string s) {
      // A newline token has an empty string and must still be kept; empty words, as between two
      // spaces, are dropped.
      if (!s.empty() || newline) tokens.push_back({std::move(s), bold, c, newline, space});
    };
    // Going byte by byte is enough: in UTF-8 the bytes of a multi-byte character are all 0x80 or
    // above, so none equals a space or newline.
    for (char ch : run.text) {
      if (ch == '\n' || ch == ' ') {
        push(false, false, std::exchange(word, {}));
        push(ch == ' ', ch == '\n', ch == ' ' ? " " : "");
      } else {
        word += ch;
      }
    }
    push(false, false, word);
  }

  struct Line {
    std::vector<Token> tokens;
    int w = 0;
  };
  std::vector<Line> lines;
  int lineHeight = 0;
  const int full = px;
  // Each pass lays out everything afresh. From 30 the sizes are 30, 28, 26, 24, 22, 21 and then
  // one less each time down to 15, half the start, where the loop ends even if the text does not
  // fit.
  for (int size = full;; size = std::max(full / 2, size - std::max(1, size / 12))) {
    lines.assign(1, {});
    int widest = 0;
    for (Token t : tokens) {
      if (t.newline) {
        lines.push_back({});
        continue;
      }
      TTF_Font* font = FontFor(t, size);
      if (font) TTF_SizeUTF8(font, t.text.c_str(), &t.w, nullptr);
      Line& line = lines.back();
      // A word wider than the box still goes unbroken onto a line of its own; its width then fails
      // the fit test below.
      if (text.wrap && !t.space && !line.tokens.empty() && line.w + t.w > boxW) {
        // Spaces before a wrap are removed, as their width would shift centred and right-aligned
        // lines.
        while (!lines.back().tokens.empty() && lines.back().tokens.back().space) {
          lines.back().w -= lines.back().tokens.back().w;
          lines.back().tokens.pop_back();
        }
        lines.push_back({});
      }
      // Later lines do not begin with spaces, while the first keeps its indent. From here on
      // lines.back() is needed, since push_back may have invalidated the reference above.
      if (t.space && lines.back().tokens.empty() && lines.size() > 1) continue;
      lines.back().tokens.push_back(t);
      lines.back().w += t.w;
      widest = std::max(widest, lines.back().w);
    }
    TTF_Font* font = Font(text.bold, size, false);
    lineHeight = font ? static_cast<int>(TTF_FontHeight(font) * text.lineSpacing / 1.15f) : size;
    int height = lineHeight * static_cast<int>(lines.size());
    bool fits = height <= boxH && widest <= boxW;
    // The drawing pass below must use the size these widths were measured at.
    px = size;
    if (!text.autoShrink || fits || size <= full / 2) break;
  }

  int blockW = 0;
  for (const Line& l : lines) blockW = std::max(blockW, l.w);
  int blockH = lineHeight * static_cast<int>(lines.size());
  if (blockW <= 0 || blockH <= 0) return {};
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, blockW, blockH, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!target) return {};
  // Transparent pixels get the text's colour, so filtering a scaled texture does not darken the
  // edges of letters.
  SDL_FillRect(target, nullptr, SDL_MapRGBA(target->format, base.r, base.g, base.b, 0));
  // The remainder picks the column: 0 left, 1 centre, 2 right.
  int halign = static_cast<int>(text.alignment) % 3;
  for (size_t i = 0; i < lines.size(); ++i) {
    int x = halign == 0 ? 0 : halign == 1 ? (blockW - lines[i].w) / 2 : blockW - lines[i].w;
    for (const Token& t : lines[i].tokens) {
      TTF_Font* font = FontFor(t, px);
      if (!t.space && font) {
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, t.text.c_str(), t.color)) {
          // Copies colour and alpha unchanged; blending would mix the base colour into the soft
          // edges of differently coloured runs.
          SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
          SDL_Rect dst{x, static_cast<int>(i) * lineHeight + (lineHeight - s->h) / 2, s->w, s->h};
          SDL_BlitSurface(s, nullptr, target, &dst);
          SDL_FreeSurface(s);
        }
      }
      x += t.w;
    }
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, target);
  SDL_FreeSurface(target);
  if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  // The new texture is not in the cache yet, so it survives the emptying.
  if (cache.size() >= MAX_BLOCKS) {
    for (auto& [k, b] : cache) SDL_DestroyTexture(b.texture);
    cache.clear();
  }
  Block block{texture, blockW, blockH};
  cache[key] = block;
  return block;
}

}  // namespace Engine
