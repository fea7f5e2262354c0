// The computer opponent over the search, on the 7 × 6 board: a win is
// taken and a loss blocked, whichever side of the field it plays.
#include <gtest/gtest.h>

#include <string>

#include "games/dropfour/computer/ComputerPlayer.h"
#include "tests/unit/dropfour/Boards.h"

namespace {

using DropFour::ComputerPlayer;
using DropFour::Strength;
using DropFourTests::FromPicture;
using DropFourTests::Picture;

struct Case {
  std::string name;
  Picture picture;
  bool isPlayersTurn;
  int column;
};

TEST(DropFourComputerPlayerTest, TakesTheWinAndBlocksTheLoss) {
  const Picture acrossThreat = {
      ".......",
      ".......",
      ".......",
      ".......",
      "O......",
      "XXX.OO.",
  };
  const Picture upThreat = {
      ".......",
      ".......",
      ".......",
      "....X..",
      "....X.O",
      "..O.X.O",
  };
  const Picture diagonalThreat = {
      ".......",
      ".......",
      "...X...",
      "..XO...",
      ".XOO...",
      ".OOXO..",
  };
  const std::vector<Case> cases = {
      {"X to move wins across", acrossThreat, true, 3},
      {"O to move blocks across", acrossThreat, false, 3},
      {"X to move wins up the column", upThreat, true, 4},
      {"O to move blocks up the column", upThreat, false, 4},
      {"X to move wins on the diagonal", diagonalThreat, true, 0},
      {"O to move blocks the diagonal", diagonalThreat, false, 0},
  };
  for (const Case& c : cases)
    for (Strength strength : {Strength::Easy, Strength::Normal})
      for (std::uint64_t seed : {1u, 2u, 3u}) {
        DropFour::Field field = FromPicture(c.picture, c.isPlayersTurn);
        EXPECT_EQ(ComputerPlayer::ChooseColumn(field, ComputerPlayer::BudgetFor(strength), seed), c.column)
            << c.name << " at strength " << static_cast<int>(strength) << " with seed " << seed;
      }
}

TEST(DropFourComputerPlayerTest, ASeedChoosesTheSameColumnAndAFullFieldNone) {
  Picture opening = {".......", ".......", ".......", ".......", ".......", "...X..."};
  DropFour::Field field = FromPicture(opening, false);
  int once = ComputerPlayer::ChooseColumn(field, {2, 500}, 77);
  EXPECT_EQ(once, ComputerPlayer::ChooseColumn(field, {2, 500}, 77));
  EXPECT_GE(once, 0);
  Picture full = {"XOXOXOX", "XOXOXOX", "OXOXOXO", "OXOXOXO", "XOXOXOX", "XOXOXOX"};
  EXPECT_EQ(ComputerPlayer::ChooseColumn(FromPicture(full, true), {1, 100}, 1), -1);
}

}  // namespace
