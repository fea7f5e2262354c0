#pragma once

#include <array>

namespace BlockMove {

/// Places of the board, numbered 1 to PLACES.
inline constexpr int PLACES = 7;

/// Whether two places are joined by a line. The relation is symmetric; a
/// number outside 1 to PLACES has no neighbours.
constexpr bool IsNeighbour(int place, int other) {
  // Bit n of a place's row: place n is joined to it (row 0 unused).
  constexpr std::array<unsigned, PLACES + 1> JOINED = {
      0,
      1u << 2 | 1u << 3 | 1u << 4 | 1u << 7,
      1u << 1 | 1u << 3 | 1u << 5 | 1u << 7,
      1u << 1 | 1u << 2 | 1u << 4 | 1u << 5,
      1u << 1 | 1u << 3 | 1u << 5 | 1u << 6,
      1u << 2 | 1u << 3 | 1u << 4 | 1u << 6,
      1u << 4 | 1u << 5,
      1u << 1 | 1u << 2,
  };
  if (place < 1 || place > PLACES || other < 1 || other > PLACES) return false;
  return (JOINED[place] >> other & 1u) != 0;
}

static_assert(IsNeighbour(1, 2) && IsNeighbour(2, 1) && !IsNeighbour(6, 7) && !IsNeighbour(0, 1));

}  // namespace BlockMove
