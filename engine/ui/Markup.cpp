/*
 * Turns marked-up text into runs of one style each. ParseMarkup scans from left to right, ReadTag
 * recognises a tag at the current position, and Closes looks ahead to see whether an opening tag
 * has its partner. Tags that apply change a bold depth and a stack of colours; characters outside
 * them gather in a buffer that is flushed into a run before the style changes. StripMarkup joins
 * the same runs without their styles, so both agree on what counts as a tag.
 */
#include "engine/ui/Markup.h"

#include <cctype>
#include <map>

namespace Engine {
namespace {

std::optional<Color> ParseColor(std::string_view v) {
  // The transparent comparator std::less<> lets find take the string_view without building a
  // string.
  static const std::map<std::string, unsigned, std::less<>> NAMED = {
      {"black", 0x000000}, {"white", 0xFFFFFF}, {"red", 0xFF0000},    {"green", 0x00FF00},
      {"blue", 0x0000FF},  {"yellow", 0xFFEB04}, {"orange", 0xFFA500}, {"grey", 0x808080},
      {"gray", 0x808080},  {"cyan", 0x00FFFF},  {"magenta", 0xFF00FF}};
  if (!v.empty() && v.front() == '#') {
    std::string_view hex = v.substr(1);
    if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
    // Checking the digits first matters because std::stoul throws when it finds no number and
    // accepts signs and spaces.
    for (char c : hex)
      if (!std::isxdigit(static_cast<unsigned char>(c))) return std::nullopt;
    unsigned rgb = std::stoul(std::string(hex.substr(0, 6)), nullptr, 16);
    // The last two of eight digits are the alpha: 80 is 128 / 255, about 0.5. Six digits give full
    // opacity.
    float alpha = hex.size() == 8 ? std::stoul(std::string(hex.substr(6, 2)), nullptr, 16) / 255.0f : 1.0f;
    return Color::Hex(rgb, alpha);
  }
  if (auto it = NAMED.find(v); it != NAMED.end()) return Color::Hex(it->second);
  return std::nullopt;
}

// A recognised tag; color has meaning only for OpenColor, and length counts the bytes from '<' to
// '>' inclusive, which is how far the parser skips.
struct Tag {
  enum Kind { OpenBold, CloseBold, OpenColor, CloseColor } kind;
  Color color;
  size_t length;
};

// Reads a tag only at the very start of s, up to the first '>'. Names match exactly, so "<B>" or
// "< b>" is no tag, nor is a colour that ParseColor rejects.
std::optional<Tag> ReadTag(std::string_view s) {
  auto close = s.find('>');
  if (s.empty() || s[0] != '<' || close == std::string_view::npos) return std::nullopt;
  std::string_view body = s.substr(1, close - 1);
  size_t length = close + 1;
  if (body == "b") return Tag{Tag::OpenBold, {}, length};
  if (body == "/b") return Tag{Tag::CloseBold, {}, length};
  if (body == "/color") return Tag{Tag::CloseColor, {}, length};
  if (body.starts_with("color=")) {
    std::string_view value = body.substr(6);
    // The size test keeps a lone quote from being taken as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (auto c = ParseColor(value)) return Tag{Tag::OpenColor, *c, length};
  }
  return std::nullopt;
}

// Whether the tag of kind `open` that ends at `from` is closed later. Each
// closing tag pairs with the latest open tag of its kind, so an outer tag
// whose only closing tag belongs to an inner one stays unclosed.
bool Closes(std::string_view text, size_t from, Tag::Kind open) {
  Tag::Kind close = open == Tag::OpenBold ? Tag::CloseBold : Tag::CloseColor;
  // Starts at 1 for the tag being tested. In "<b>a<b>c</b>" the outer tag counts 2, then 1, and
  // reaches the end unclosed, so it stays literal; the inner one closes and makes "c" bold.
  int depth = 1;
  for (size_t i = text.find('<', from); i != std::string_view::npos; i = text.find('<', i + 1)) {
    auto tag = ReadTag(text.substr(i));
    if (!tag) continue;
    if (tag->kind == open) ++depth;
    else if (tag->kind == close && --depth == 0) return true;
  }
  return false;
}

}  // namespace

std::vector<TextRun> ParseMarkup(std::string_view text, bool richText) {
  std::vector<TextRun> runs;
  if (!richText) {
    if (!text.empty()) runs.push_back({std::string(text)});
    return runs;
  }
  // Bold and colour are tracked apart, so they may overlap: in "<b><color=red>x</b>y</color>" x is
  // bold and red, y only red.
  int boldDepth = 0;
  std::vector<Color> colors;
  std::string current;
  auto flush = [&] {
    if (current.empty()) return;
    TextRun run{current, boldDepth > 0, colors.empty() ? std::nullopt : std::optional<Color>(colors.back())};
    // Neighbouring runs of equal style are joined, so "<b>a</b><b>b</b>" gives one bold run "ab".
    if (!runs.empty() && runs.back().bold == run.bold && runs.back().color == run.color)
      runs.back().text += run.text;
    else
      runs.push_back(std::move(run));
    current.clear();
  };
  for (size_t i = 0; i < text.size();) {
    auto tag = text[i] == '<' ? ReadTag(text.substr(i)) : std::nullopt;
    bool applies = false;
    if (tag) {
      switch (tag->kind) {
        case Tag::OpenBold:
        case Tag::OpenColor: applies = Closes(text, i + tag->length, tag->kind); break;
        // A closing tag with nothing open stays literal, which also keeps the depth from going
        // negative and pop_back off an empty stack.
        case Tag::CloseBold: applies = boldDepth > 0; break;
        case Tag::CloseColor: applies = !colors.empty(); break;
      }
    }
    if (!applies) {
      // Takes only one character, not the whole rejected tag, so in "<<b>x</b>" the second '<'
      // still starts a tag.
      current += text[i++];
      continue;
    }
    // The gathered text belongs to the old style, so it must be flushed before the depth or the
    // colours change.
    flush();
    switch (tag->kind) {
      case Tag::OpenBold: ++boldDepth; break;
      case Tag::CloseBold: --boldDepth; break;
      case Tag::OpenColor: colors.push_back(tag->color); break;
      case Tag::CloseColor: colors.pop_back(); break;
    }
    i += tag->length;
  }
  flush();
  return runs;
}

std::string StripMarkup(std::string_view text) {
  std::string out;
  for (const TextRun& run : ParseMarkup(text)) out += run.text;
  return out;
}

}  // namespace Engine
