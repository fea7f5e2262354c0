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
// scored exactly: more than twice the estimates' error.
constexpr float SELECTION_MARGIN = 1e-5f;


// The close children of a family of at most eight, as bits: those whose
// estimated value, ratio + √(2 ln N) · (1 / √plays), comes within SELECTION_MARGIN
// of the greatest estimate; 0 when a child's counts lie outside the bounds
// of the estimates (a NaN ratio). The family's lanes past its last child
// are left out.
#if defined(__SSE2__)
inline std::uint32_t CloseChildren(const Family& family, int n, float rootOfTwoLogs) {
  // Four children to a register, one register for up to four, two for up
  // to eight, as the family's lanes are laid out.
  const int registers = n <= 4 ? 1 : 2;
  const __m128i count = _mm_set1_epi32(n);
  const __m128 root = _mm_set1_ps(rootOfTwoLogs);
  __m128 estimates[2] = {_mm_set1_ps(-1.0f), _mm_set1_ps(-1.0f)};
  int unusual = 0;
  for (int r = 0; r < registers; ++r) {
    __m128 ratios = _mm_loadu_ps(family.Ratios() + 4 * r);
    __m128 roots = _mm_loadu_ps(family.Roots() + 4 * r);
    __m128 used =
        _mm_castsi128_ps(_mm_cmplt_epi32(_mm_setr_epi32(4 * r, 4 * r + 1, 4 * r + 2, 4 * r + 3), count));
    __m128 estimate = _mm_add_ps(ratios, _mm_mul_ps(root, roots));
    unusual |= _mm_movemask_ps(_mm_and_ps(used, _mm_cmpunord_ps(estimate, estimate)));
    estimates[r] = _mm_or_ps(_mm_and_ps(used, estimate), _mm_andnot_ps(used, estimates[r]));
  }
  if (unusual != 0) return 0;
  __m128 greatest = _mm_max_ps(estimates[0], estimates[1]);
  greatest = _mm_max_ps(greatest, _mm_shuffle_ps(greatest, greatest, _MM_SHUFFLE(2, 3, 0, 1)));
  greatest = _mm_max_ps(greatest, _mm_shuffle_ps(greatest, greatest, _MM_SHUFFLE(1, 0, 3, 2)));
  __m128 threshold = _mm_sub_ps(greatest, _mm_set1_ps(SELECTION_MARGIN));
  return static_cast<std::uint32_t>(_mm_movemask_ps(_mm_cmpge_ps(estimates[0], threshold)) |
                                    _mm_movemask_ps(_mm_cmpge_ps(estimates[1], threshold)) << 4);
}
#else
inline std::uint32_t CloseChildren(const Family& family, int n, float rootOfTwoLogs) {
  float estimates[8];
  float greatest = -1;
  for (int i = 0; i < n; ++i) {
    estimates[i] = family.Ratios()[i] + rootOfTwoLogs * family.Roots()[i];
    if (estimates[i] != estimates[i]) return 0;
    greatest = std::max(greatest, estimates[i]);
  }
  std::uint32_t close = 0;
  for (int i = 0; i < n; ++i) close |= static_cast<std::uint32_t>(estimates[i] >= greatest - SELECTION_MARGIN) << i;
  return close;
}
#endif

inline Node* Node::BestChild(double logOfSimulations) const {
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
  const Family* family = children.family;
  const int n = children.size();
  if (n == 0) return nullptr;
  if (n > 8 || !(logOfSimulations >= 0 && logOfSimulations <= 22)) return BestChildExactly(logOfSimulations);
  const std::int32_t* plays = family->Plays();
  const std::int32_t* wins = family->Wins();
  const auto rootOfTwoLogs = static_cast<float>(std::sqrt(logOfSimulations + logOfSimulations));
  std::uint32_t close = CloseChildren(*family, n, rootOfTwoLogs);
  // Counts outside those bounds go to the exact scores.
  if (close == 0) return BestChildExactly(logOfSimulations);
  Node* nodes = family->Nodes();
  int best = std::countr_zero(close);
  close &= close - 1;
  if (close == 0) return nodes + best;
  // Scored only once a candidate's counts differ from the best's.
  double bestValue = -1;
  for (; close != 0; close &= close - 1) {
    int candidate = std::countr_zero(close);
    // Equal counts score equally, and the earlier child stays.
    if (wins[candidate] == wins[best] && plays[candidate] == plays[best]) continue;
    if (bestValue < 0) bestValue = SelectionValue(wins[best], plays[best], logOfSimulations);
    double value = SelectionValue(wins[candidate], plays[candidate], logOfSimulations);
    if (value > bestValue) {
      bestValue = value;
      best = candidate;
    }
  }
  return nodes + best;
}

}  // namespace DropFour
