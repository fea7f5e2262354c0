#include "games/bingo/BingoChooser.h"

#include <algorithm>
#include <array>
#include <vector>

namespace Bingo {
namespace {

constexpr int SIZE = BingoBoard::SIZE;

using Marks = std::array<std::array<bool, SIZE>, SIZE>;

// How many marks each line through [row, column] already holds, as a count
// per number of marks (0 to 4), with the highest first: what Hard compares.
std::array<int, SIZE> Progress(const Marks& marks, int row, int column) {
  std::array<int, SIZE> counts{};
  auto count = [&](auto cellOf) {
    int held = 0;
    for (int i = 0; i < SIZE; ++i) {
      auto [r, c] = cellOf(i);
      held += marks[r][c];
    }
    ++counts[SIZE - 1 - held];
  };
  count([&](int i) { return std::pair{row, i}; });
  count([&](int i) { return std::pair{i, column}; });
  if (row == column) count([](int i) { return std::pair{i, i}; });
  if (row + column == SIZE - 1) count([](int i) { return std::pair{i, SIZE - 1 - i}; });
  return counts;
}

}  // namespace

BingoChooser::BingoChooser(const BingoBoard::Grid& card, Strength strength, std::uint64_t seed)
    : card(card), strength(strength), random(seed) {}

int BingoChooser::Choose(std::span<const int> called) {
  Marks marks{};
  for (int row = 0; row < SIZE; ++row)
    for (int column = 0; column < SIZE; ++column)
      marks[row][column] = std::find(called.begin(), called.end(), card[row][column]) != called.end();

  // The uncalled numbers with the best key so far; the key is all zeros for
  // Easy, the lines completed for Normal, the whole progress for Hard.
  std::vector<int> best;
  std::array<int, SIZE> bestKey{};
  for (int row = 0; row < SIZE; ++row)
    for (int column = 0; column < SIZE; ++column) {
      if (marks[row][column]) continue;
      std::array<int, SIZE> key{};
      if (strength == Strength::Hard) key = Progress(marks, row, column);
      if (strength == Strength::Normal) key[0] = Progress(marks, row, column)[0];
      if (best.empty() || key > bestKey) {
        best.assign(1, card[row][column]);
        bestKey = key;
      } else if (key == bestKey) {
        best.push_back(card[row][column]);
      }
    }
  if (best.empty()) return 0;
  return best[std::uniform_int_distribution<size_t>(0, best.size() - 1)(random)];
}

}  // namespace Bingo
