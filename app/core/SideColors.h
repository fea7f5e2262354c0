#pragma once

#include "engine/ui/Graphic.h"

/// The side colours every game screen shares: red for the player who moves
/// first, yellow for the other, green for running timers and lit letters.
namespace SideColors {
inline constexpr Engine::Color RED{1, 0, 0, 1};
inline constexpr Engine::Color YELLOW{1, 0.92156863f, 0.015686275f, 1};
inline constexpr Engine::Color GREEN{0, 1, 0, 1};
inline constexpr Engine::Color WHITE{1, 1, 1, 1};
}  // namespace SideColors
