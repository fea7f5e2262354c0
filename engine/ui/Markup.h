#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace Engine {

/// A stretch of text with one style.
struct TextRun {
  std::string text;
  bool bold = false;
  std::optional<Color> color;  // none: the text's own colour

  bool operator==(const TextRun&) const = default;
};

/// Splits marked-up text into styled runs. Understands <b>…</b> and
/// <color=#RRGGBB>, <color=#RRGGBBAA> or <color=NAME> … </color>, nested;
/// anything else, including a tag that is not closed, stays literal text.
std::vector<TextRun> ParseMarkup(std::string_view text, bool richText = true);

/// The text without its markup, as a reader sees it.
std::string StripMarkup(std::string_view text);

}  // namespace Engine
