#pragma once

// What every game's computer opponent shares: how hard it thinks, and the
// size of a tree search.
namespace Computer {

/// How hard the computer opponent thinks.
enum class Strength { Easy, Normal, Hard };

/// A search's size: independent trees from the same position, each grown by
/// the same number of iterations, one after the other or side by side on
/// threads; the choice is the same either way.
struct Budget {
  int trees = 1;
  int iterations = 0;
};

/// The budgets both tree searches use: Easy a few hundred iterations,
/// Normal two trees of a thousand, Hard eight trees of `hardIterations`
/// each, sized per game to about 150 ms on eight threads.
constexpr Budget BudgetFor(Strength strength, int hardIterations) {
  switch (strength) {
    case Strength::Easy: return {1, 300};
    case Strength::Normal: return {2, 1000};
    case Strength::Hard: return {8, hardIterations};
  }
  return {};
}

}  // namespace Computer
