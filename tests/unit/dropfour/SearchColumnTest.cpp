// Whole searches as the match runs them: trees grown on the program's thread
// pool while the calling thread waits, then merged.
#include <gtest/gtest.h>

#include <vector>

#include "app/match/Match.h"
#include "app/match/MultiplayerController.h"
#include "games/dropfour/GameManager.h"
#include "tests/unit/dropfour/Boards.h"

namespace DropFourTests {
namespace {

using DropFour::Field;
using DropFour::GameManager;

TEST(SearchColumnTest, ASearchPlaysTheOnlyPossibleColumnAndFindsNothingWithoutIterations) {
  Field oneColumn = FromPicture({"XO.X", "OX.O", "XO.X", "OXOX"}, false);
  EXPECT_EQ(GameManager::SearchColumn(oneColumn, 2, 100), 2);
  EXPECT_EQ(GameManager::SearchColumn(oneColumn, 2, 0), -1);
  EXPECT_EQ(GameManager::SearchColumn(oneColumn, 0, 100), -1);
}

TEST(SearchColumnTest, ASearchLeavesTheFieldAndTheTurnFlagAsTheyWere) {
  Match match;
  match.Begin(nullptr, {}, true);
  Field field = FromPicture({"....", "....", "..O.", "XXO."}, false);
  field.DropInColumn(3);
  Picture before = ToPicture(field);
  bool victoryBefore = field.CheckForVictory();
  std::vector<int> dropsBefore = field.GetPossibleDrops();
  int column = GameManager::SearchColumn(field, 4, 500);
  EXPECT_GE(column, 0);
  EXPECT_LT(column, 4);
  EXPECT_EQ(ToPicture(field), before);
  EXPECT_EQ(field.PiecesNumber(), 5);
  EXPECT_FALSE(field.IsPlayersTurn());
  EXPECT_EQ(field.CheckForVictory(), victoryBefore);
  EXPECT_EQ(field.GetPossibleDrops(), dropsBefore);
  EXPECT_TRUE(MultiplayerController::IsMyTurn());
}

}  // namespace
}  // namespace DropFourTests
