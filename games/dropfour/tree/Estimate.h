#pragma once

// The logarithms that selection takes of the root's play count, and the
// single precision estimates that a family keeps of each child's win ratio
// and of 1 / √plays, kept in a header so that the walks down and back up a
// tree have them inline.
#include <array>
#include <cmath>
#include <limits>

namespace DropFour {

// ln n, and 1 / √n in single precision, for the small counts that most
// nodes and searches have, from tables of the very values the functions
// return (the latter rounded once).
constexpr int TABULATED = 4096;
extern const std::array<double, TABULATED> LOGARITHMS;
extern const std::array<float, TABULATED> INVERSE_ROOTS;

inline double LogOf(int n) {
  if (n >= 0 && n < TABULATED) return LOGARITHMS[n];
  return std::log(static_cast<double>(n));
}

// Beyond the table, in single precision up to 2^24, where the counts are
// exact: one rounding more than the table's values.
inline float InverseRoot(int n) {
  if (n >= 1 && n < TABULATED) return INVERSE_ROOTS[n];
  if (n < (1 << 24)) return 1.0f / std::sqrt(static_cast<float>(n));
  return static_cast<float>(1.0 / std::sqrt(static_cast<double>(n)));
}

// The estimates of a child with these counts. Counts outside the bounds of
// the estimates make the ratio NaN, which sends selection to the exact
// scores.
inline void Estimate(int wins, int plays, float& ratio, float& root) {
  // Most counts: 0 ≤ wins ≤ plays, 1 ≤ plays < TABULATED.
  if (static_cast<unsigned>(plays - 1) < static_cast<unsigned>(TABULATED - 1) &&
      static_cast<unsigned>(wins) <= static_cast<unsigned>(plays)) [[likely]] {
    ratio = static_cast<float>(wins) / static_cast<float>(plays);
    root = INVERSE_ROOTS[plays];
    return;
  }
  bool usual = plays >= 1 && wins >= 0 && wins <= plays;
  // Below 2^24 the counts are exact in single precision and the quotient is
  // rounded once, as the double quotient rounded to single precision is.
  float quotient = plays < (1 << 24) ? static_cast<float>(wins) / static_cast<float>(plays)
                                     : static_cast<float>(static_cast<double>(wins) / plays);
  ratio = usual ? quotient : std::numeric_limits<float>::quiet_NaN();
  root = usual ? InverseRoot(plays) : 0.0f;
}

}  // namespace DropFour
