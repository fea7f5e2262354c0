// The computer opponent's number: what each strength calls from a card, as
// a table of cases, and how the random calls vary with the seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "games/bingo/BingoChooser.h"

namespace {

using Bingo::BingoBoard;
using Bingo::BingoChooser;
using Bingo::Strength;

// The numbers 1 to 25 down the columns: [row, column] holds column × 5 +
// row + 1, so a row and a column of the card are told apart.
BingoBoard::Grid ColumnWise() {
  BingoBoard::Grid grid{};
  for (int row = 0; row < BingoBoard::SIZE; ++row)
    for (int column = 0; column < BingoBoard::SIZE; ++column) grid[row][column] = column * 5 + row + 1;
  return grid;
}

// The card's numbers that are still open; with nothing called that is all of 1 to 25.
std::set<int> Uncalled(const std::vector<int>& called) {
  std::set<int> numbers;
  for (int n = 1; n <= 25; ++n)
    if (std::find(called.begin(), called.end(), n) == called.end()) numbers.insert(n);
  return numbers;
}

struct Case {
  std::string name;
  Strength strength;
  std::vector<int> called;
  // The numbers the chooser may call; empty for "every uncalled number".
  std::set<int> allowed;
};

TEST(BingoChooserTest, CallsWhatEachStrengthPrefers) {
  // Row 0 of the card holds 1, 6, 11, 16 and 21, so only 21 is missing.
  const std::vector<int> rowZeroAlmost = {1, 6, 11, 16};
  // Row 2 and column 2 lack only the centre, 13; row 4 lacks only 5.
  const std::vector<int> crossAndRow = {3, 8, 18, 23, 11, 12, 14, 15, 10, 20, 25};
  std::vector<int> all;
  for (int n = 1; n <= 25; ++n) all.push_back(n);
  // The number 13 completes two lines of crossAndRow and 5 completes one, which is where hard and
  // normal differ. After 2, 7 and 12, row 1 lacks 17 and 22. Both would be its fourth mark, but 17
  // also lies on column 3 and a diagonal, while 22 adds only column 4. The result 0 stands for
  // nothing left to call.
  const std::vector<Case> cases = {
      {"hard opens on the centre, which is on four lines", Strength::Hard, {}, {13}},
      {"hard completes the line", Strength::Hard, rowZeroAlmost, {21}},
      {"hard completes two lines before one", Strength::Hard, crossAndRow, {13}},
      {"hard brings a line to four marks, on the most lines", Strength::Hard, {2, 7, 12}, {17}},
      {"hard ignores numbers not on the card", Strength::Hard, {0, 26, 99, -4}, {13}},
      {"normal completes the line", Strength::Normal, rowZeroAlmost, {21}},
      {"normal completes a line, one or two alike", Strength::Normal, crossAndRow, {5, 13}},
      {"normal calls at random when nothing completes", Strength::Normal, {2, 7, 12}, {}},
      {"easy calls at random", Strength::Easy, rowZeroAlmost, {}},
      {"all called leaves nothing", Strength::Hard, all, {0}},
      {"all called leaves nothing at random", Strength::Easy, all, {0}},
  };
  BingoBoard::Grid card = ColumnWise();
  for (const Case& c : cases)
    for (std::uint64_t seed = 0; seed < 20; ++seed) {
      int number = BingoChooser(card, c.strength, seed).Choose(c.called);
      std::set<int> allowed = c.allowed.empty() ? Uncalled(c.called) : c.allowed;
      EXPECT_TRUE(allowed.contains(number)) << c.name << ": called " << number << " with seed " << seed;
    }
}

TEST(BingoChooserTest, RandomCallsVaryWithTheSeedAndHardOnesDoNot) {
  BingoBoard::Grid card = ColumnWise();
  const std::vector<int> called = {1, 6, 11, 16};
  // Counts the different answers over fifty seeds, with a new chooser for each, so that the seed
  // is the only thing that changes.
  auto distinct = [&](Strength strength) {
    std::set<int> numbers;
    for (std::uint64_t seed = 0; seed < 50; ++seed) numbers.insert(BingoChooser(card, strength, seed).Choose(called));
    return numbers.size();
  };
  EXPECT_GT(distinct(Strength::Easy), 5u);
  // With 21 completing row 0, normal has a single best number and its seed makes no difference.
  EXPECT_EQ(distinct(Strength::Normal), 1u);
  EXPECT_EQ(distinct(Strength::Hard), 1u);
  // Two marks in row 1 complete nothing with one more number, so normal falls back on a random
  // call.
  std::vector<int> nothingCompletes = {2, 7};
  std::set<int> normal;
  for (std::uint64_t seed = 0; seed < 50; ++seed) normal.insert(BingoChooser(card, Strength::Normal, seed).Choose(nothingCompletes));
  EXPECT_GT(normal.size(), 5u);
}

TEST(BingoChooserTest, ASeededChooserCallsTheSameSequence) {
  BingoBoard::Grid card = ColumnWise();
  auto game = [&](std::uint64_t seed) {
    BingoChooser chooser(card, Strength::Easy, seed);
    std::vector<int> called;
    // Feeds each call back into the list until the chooser answers 0, which ends the loop once the
    // card is used up.
    for (int n = chooser.Choose(called); n != 0; n = chooser.Choose(called)) called.push_back(n);
    return called;
  };
  std::vector<int> once = game(5);
  EXPECT_EQ(once, game(5));
  // Comparing as sets shows that a whole game leaves no number of the card uncalled.
  EXPECT_EQ(std::set<int>(once.begin(), once.end()), Uncalled({}));
}

}  // namespace
