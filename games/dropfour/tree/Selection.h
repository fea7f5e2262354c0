#pragma once

// Choosing a child by its selection value, kept in a header so that the
// walk down a tree has it inline.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "games/dropfour/tree/Family.h"
#include "games/dropfour/tree/Node.h"

namespace DropFour {

// The selection value of a child in double precision, as the search defines it.
inline double SelectionValue(int wins, int plays, double logOfSimulations) {
  return static_cast<double>(wins) / plays + std::sqrt((logOfSimulations + logOfSimulations) / plays);
}

// How close to the greatest estimate a child's estimate must come to be
// scored exactly: more than twice the estimates' error, with room for the
// rounding of the estimate plus the margin (at most 2.4e-7 below 8).
constexpr float SELECTION_MARGIN = 1e-5f;


// The close children of a family of at most eight, as bits: those whose
// estimated value, ratio + √(2 ln N) · (1 / √plays), plus SELECTION_MARGIN
// reaches the greatest estimate; 0 when a child's counts lie outside the bounds
// of the estimates (a NaN ratio). Lanes without a child hold a ratio of −1
// and a root of 0, below every child.
// LANES, when not 0, is the number of lanes the family is known to have.
#if defined(__SSE2__)
template <int LANES = 0>
inline std::uint32_t CloseChildren(const Family& family, float rootOfTwoLogs) {
  // Four children to a register, one register for four lanes, two for
  // eight.
  const int lanes = LANES != 0 ? LANES : family.Lanes();
  const __m128 root = _mm_set1_ps(rootOfTwoLogs);
  const float* ratios = family.Ratios(lanes);
  const float* roots = family.Roots(lanes);
  __m128 low = _mm_add_ps(_mm_load_ps(ratios), _mm_mul_ps(root, _mm_load_ps(roots)));
  __m128 high = _mm_set1_ps(-1.0f);
  if (lanes > 4) high = _mm_add_ps(_mm_load_ps(ratios + 4), _mm_mul_ps(root, _mm_load_ps(roots + 4)));
  if (_mm_movemask_ps(_mm_or_ps(_mm_cmpunord_ps(low, low), _mm_cmpunord_ps(high, high))) != 0) return 0;
  const __m128 margin = _mm_set1_ps(SELECTION_MARGIN);
  __m128 lowReach = _mm_add_ps(low, margin), highReach = _mm_add_ps(high, margin);
  __m128 greatest = _mm_max_ps(low, high);
  greatest = _mm_max_ps(greatest, _mm_shuffle_ps(greatest, greatest, _MM_SHUFFLE(2, 3, 0, 1)));
  greatest = _mm_max_ps(greatest, _mm_shuffle_ps(greatest, greatest, _MM_SHUFFLE(1, 0, 3, 2)));
  // The margin is added to every estimate while the greatest is found, so
  // the comparison waits only for the greatest.
  return static_cast<std::uint32_t>(_mm_movemask_ps(_mm_cmpge_ps(lowReach, greatest)) |
                                    _mm_movemask_ps(_mm_cmpge_ps(highReach, greatest)) << 4);
}
#else
template <int LANES = 0>
inline std::uint32_t CloseChildren(const Family& family, float rootOfTwoLogs) {
  float estimates[8];
  float greatest = -1;
  const int lanes = LANES != 0 ? LANES : family.Lanes();
  for (int i = 0; i < lanes; ++i) {
    estimates[i] = family.Ratios(lanes)[i] + rootOfTwoLogs * family.Roots(lanes)[i];
    if (estimates[i] != estimates[i]) return 0;
    greatest = std::max(greatest, estimates[i]);
  }
  std::uint32_t close = 0;
  for (int i = 0; i < lanes; ++i) close |= static_cast<std::uint32_t>(estimates[i] + SELECTION_MARGIN >= greatest) << i;
  return close;
}
#endif

// What every step of a walk down compares children by: the logarithm of
// the root's play count N and, in single precision, √(2 ln N). The
// estimates are used only where the logarithm keeps within their error
// bound (below).
struct SelectionScale {
  explicit SelectionScale(double logOfSimulations)
      : logOfSimulations(logOfSimulations),
        rootOfTwoLogs(static_cast<float>(std::sqrt(logOfSimulations + logOfSimulations))),
        estimated(logOfSimulations >= 0 && logOfSimulations <= 22) {}
  double logOfSimulations;
  float rootOfTwoLogs;
  bool estimated;
};

// The slot of the first child of `family` with the greatest selection
// value, scoring every child in double precision; −1 if it has none.
inline int BestSlotExactly(const Family& family, double logOfSimulations) {
  int best = -1;
  double bestValue = -1;
  for (int i = 0; i < family.count; ++i) {
    double value = SelectionValue(family.Wins()[i], family.Plays()[i], logOfSimulations);
    if (value > bestValue) {
      bestValue = value;
      best = i;
    }
  }
  return best;
}

// The same choice, found from the estimates.
//
// Most walks have one clear best child. Values are first estimated in
// single precision from the estimates the family keeps, as ratio +
// √(2 ln N) · (1 / √plays), all children at once, with no division or
// square root; only the children that come within the error of the
// estimates of the greatest one are then scored in double precision, in
// order, which makes the same choice, ties included, as scoring them all.
//
// The error bound: with 0 ≤ wins ≤ plays, plays of at least 1 and a
// logarithm of an int (at most 21.5), the root term is at most 6.6 and
// the value at most 7.6; the roundings leave an estimate within 2.1e-6
// (35 units of 2^-24) of the double value. A child whose estimate is more
// than twice that below the greatest estimate is strictly below the
// greatest value.
template <int LANES = 0>
inline int BestSlot(const Family& family, const SelectionScale& scale) {
  const int lanes = LANES != 0 ? LANES : family.Lanes();
  if (lanes > 8 || !scale.estimated) return BestSlotExactly(family, scale.logOfSimulations);
  std::uint32_t close = CloseChildren<LANES>(family, scale.rootOfTwoLogs);
  // Counts outside those bounds go to the exact scores, as does a family
  // without children, whose lanes are all below every child.
  if (close == 0 || family.count == 0) return BestSlotExactly(family, scale.logOfSimulations);
  int best = std::countr_zero(close);
  close &= close - 1;
  if (close == 0) return best;
  // Scored only once a candidate's counts differ from the best's.
  const std::int32_t* plays = family.Plays(lanes);
  const std::int32_t* wins = family.Wins(lanes);
  double bestValue = -1;
  for (; close != 0; close &= close - 1) {
    int candidate = std::countr_zero(close);
    // Equal counts score equally, and the earlier child stays.
    if (wins[candidate] == wins[best] && plays[candidate] == plays[best]) continue;
    if (bestValue < 0) bestValue = SelectionValue(wins[best], plays[best], scale.logOfSimulations);
    double value = SelectionValue(wins[candidate], plays[candidate], scale.logOfSimulations);
    if (value > bestValue) {
      bestValue = value;
      best = candidate;
    }
  }
  return best;
}

inline Node* Node::BestChild(double logOfSimulations) const {
  const Family* family = children.Of();
  if (!family || family->count == 0) return nullptr;
  return family->Nodes() + BestSlot(*family, SelectionScale(logOfSimulations));
}

}  // namespace DropFour
