#pragma once

#include <cstddef>
#include <string>

#include "engine/ui/Graphic.h"

/// Names typed by players, shown in the space a display has for them.
namespace Ui {

/// The font size every name display uses for the player's name: small
/// enough to leave room for a short name, large enough to read.
inline constexpr float NAME_FONT_SIZE = 24;

/// `name` on one line of at most `width` reference pixels at `fontSize`:
/// whole if it fits, otherwise its longest start that fits with "…" after
/// it. A name is returned whole when the fonts cannot be opened.
std::string FitName(const std::string& name, float fontSize, bool bold, float width);

/// Shows a typed name in `label`: literally, on one line at the label's own
/// font size (never shrunk), cut with "…" to the label's width.
void ShowName(Engine::Text* label, const std::string& name);

/// The longest start of `s` of at most `maxBytes` bytes that ends between
/// two UTF-8 characters.
std::string CutToBytes(const std::string& s, std::size_t maxBytes);

}  // namespace Ui
