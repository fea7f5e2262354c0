#pragma once

#include "app/core/ComputerMatch.h"
#include "games/computer/Strength.h"

namespace Computer {

/// The strength the computer plays at for the difficulty the player picked.
constexpr Strength StrengthOf(Difficulty difficulty) {
  switch (difficulty) {
    case Difficulty::Easy: return Strength::Easy;
    case Difficulty::Normal: return Strength::Normal;
    case Difficulty::Hard: return Strength::Hard;
  }
  return Strength::Normal;
}

}  // namespace Computer
