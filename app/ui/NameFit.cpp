#include "app/ui/NameFit.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/ScreenObject.h"

namespace Ui {
namespace {

constexpr const char* ELLIPSIS = "\xE2\x80\xA6";
// Measured at this many pixels per reference pixel, so that the rounding of
// the font size to whole pixels stays small.
constexpr float MEASURE_SCALE = 4;
// Room left for the renderer's own rounding at the screen's scale.
constexpr float SLACK = 0.97f;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes the character at s[i] and moves i past it; a broken one reads as U+FFFD.
Uint32 NextCodepoint(const std::string& s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  Uint32 cp = extra == 3 ? c & 0x07 : extra == 2 ? c & 0x0F : extra == 1 ? c & 0x1F : c;
  if (c >= 0x80 && extra == 0) return 0xFFFD;
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || !IsContinuation(static_cast<unsigned char>(s[i]))) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

std::string FontPath(const char* file) {
  return (std::filesystem::path(Engine::Application::AssetFolder()) / "fonts" / file).string();
}

// The fonts the text renderer draws with: the main font, and DejaVu Sans for
// the words the main font lacks a letter of.
class Fonts {
 public:
  Fonts(bool bold, int px) {
    TTF_Init();
    const char* preferred = bold ? "OpenSans-Bold.ttf" : "OpenSans-Regular.ttf";
    const char* fallback = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    std::string mainPath = std::filesystem::exists(FontPath(preferred)) ? FontPath(preferred) : FontPath(fallback);
    main = TTF_OpenFont(mainPath.c_str(), px);
    other = TTF_OpenFont(FontPath(fallback).c_str(), px);
    if (!main) Engine::Log::Warn("names are not fitted: cannot open font {}: {}", mainPath, TTF_GetError());
  }
  ~Fonts() {
    if (main) TTF_CloseFont(main);
    if (other) TTF_CloseFont(other);
    TTF_Quit();
  }
  Fonts(const Fonts&) = delete;
  Fonts& operator=(const Fonts&) = delete;

  bool Ready() const { return main != nullptr; }

  // Width in pixels of one line, word by word as the renderer lays it out.
  int Width(const std::string& line) const {
    int total = 0;
    std::string word;
    auto add = [&](const std::string& piece) {
      if (piece.empty()) return;
      int w = 0;
      TTF_SizeUTF8(FontFor(piece), piece.c_str(), &w, nullptr);
      total += w;
    };
    for (char ch : line) {
      if (ch == ' ') {
        add(word);
        word.clear();
        add(" ");
      } else {
        word += ch;
      }
    }
    add(word);
    return total;
  }

 private:
  TTF_Font* FontFor(const std::string& word) const {
    for (std::size_t i = 0; i < word.size();)
      if (!TTF_GlyphIsProvided32(main, NextCodepoint(word, i))) return other ? other : main;
    return main;
  }

  TTF_Font* main = nullptr;
  TTF_Font* other = nullptr;
};

}  // namespace

std::string FitName(const std::string& name, float fontSize, bool bold, float width) {
  if (name.empty() || width <= 0) return name;
  Fonts fonts(bold, std::max(1, static_cast<int>(std::lround(fontSize * MEASURE_SCALE))));
  if (!fonts.Ready()) return name;
  const float room = width * MEASURE_SCALE * SLACK;
  if (fonts.Width(name) <= room) return name;
  // Character boundaries from the longest start down.
  std::vector<std::size_t> ends;
  for (std::size_t i = 1; i < name.size(); ++i)
    if (!IsContinuation(static_cast<unsigned char>(name[i]))) ends.push_back(i);
  for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
    std::string start = name.substr(0, *it);
    while (!start.empty() && start.back() == ' ') start.pop_back();
    if (start.empty()) break;
    if (fonts.Width(start + ELLIPSIS) <= room) return start + ELLIPSIS;
  }
  return ELLIPSIS;
}

void ShowName(Engine::Text* label, const std::string& name) {
  if (!label) return;
  label->richText = false;
  label->wrap = false;
  label->autoShrink = false;
  label->text = FitName(name, label->fontSize, label->bold, label->transform().size.x);
}

std::string CutToBytes(const std::string& s, std::size_t maxBytes) {
  if (s.size() <= maxBytes) return s;
  std::size_t end = maxBytes;
  while (end > 0 && IsContinuation(static_cast<unsigned char>(s[end]))) --end;
  return s.substr(0, end);
}

}  // namespace Ui
