// The field's members that belong to the match on screen: the physical line
// test, ray casts from the pieces of the side to move over the colliders of
// the pieces on screen, and the shared turn flag.
#include <gtest/gtest.h>

#include "app/match/Match.h"
#include "app/match/MultiplayerController.h"
#include "engine/Physics.h"
#include "engine/Runtime.h"
#include "tests/unit/dropfour/Boards.h"

namespace DropFourTests {
namespace {

using DropFour::Field;
using Engine::Runtime;

class WinnerTest : public ::testing::Test {
 protected:
  void SetUp() override { Runtime::Reset(); }
  void TearDown() override { Runtime::Reset(); }

  // A piece with a collider narrower than a cell at (c, −r) for every mark
  // of the picture, on its side's layer.
  static void Place(const Picture& picture) {
    for (int r = 0; r < static_cast<int>(picture.size()); ++r)
      for (int c = 0; c < static_cast<int>(picture[r].size()); ++c)
        if (picture[r][c] != '.') PlaceCollider(c, r, picture[r][c] == 'X' ? 8 : 9);
  }

  static void PlaceCollider(int c, int r, int layer) {
    Engine::ScreenObject* piece = Runtime::Get().CreateObject("Piece");
    piece->layer = layer;
    piece->transform.localPosition = {static_cast<float>(c), static_cast<float>(-r), 0};
    piece->Add<Engine::Collider>()->size = {0.8f, 0.8f};
  }
};

TEST_F(WinnerTest, FindsTheLinesOfTheSideToMoveOnly) {
  struct Case {
    const char* name;
    Picture picture;
    bool playersSide;
    bool allowDiagonally;
    bool line;
  } cases[] = {
      {"a row", {"....", "....", "OOO.", "XXXX"}, true, true, true},
      {"the other side's row", {"....", "....", "OOO.", "XXXX"}, false, true, false},
      {"a column at the left edge", {"O...", "O...", "O...", "OXXX"}, false, true, true},
      {"a rising diagonal to the top row", {"...X", "..XO", ".XOO", "XOOX"}, true, true, true},
      {"a falling diagonal from the top row", {"O...", "XO..", "XXO.", "XXXO"}, false, true, true},
      {"a diagonal with diagonals off", {"...X", "..XO", ".XOO", "XOOX"}, true, false, false},
      {"a row broken by the other side", {"....", "....", "OOO.", "XXOX"}, true, true, false},
      {"a row of five", {".....", ".....", ".....", "XXXXX"}, true, true, true},
      {"three of four", {"....", "....", "....", "XXX."}, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Place(c.picture);
    EXPECT_EQ(FromPicture(c.picture, c.playersSide, 4, c.allowDiagonally).CheckForWinner(), c.line);
    Runtime::Reset();
  }
}

TEST_F(WinnerTest, CountsOnlyCollidersOnTheSidesLayer) {
  Picture gap = {"....", "....", "....", "XX.X"};
  Place(gap);
  // Something else fills the gap, on a layer the test does not look at.
  PlaceCollider(2, 3, 0);
  EXPECT_FALSE(FromPicture(gap, true).CheckForWinner());
  // A piece of the right layer there completes the line, although the
  // field's cell is empty: the test reads the pieces on screen.
  PlaceCollider(2, 3, 8);
  EXPECT_TRUE(FromPicture(gap, true).CheckForWinner());
}

TEST_F(WinnerTest, OnlySwitchPlayerChangesTheSideAndItSetsTheSharedFlag) {
  Match match;
  match.Begin(nullptr, {}, false);
  Field field(4, 4, 4, true);
  EXPECT_FALSE(field.IsPlayersTurn());
  field.DropInColumn(0);
  field.DropInColumn(2);
  EXPECT_EQ(field.Cell(0, 3), Field::Red);
  EXPECT_EQ(field.Cell(2, 3), Field::Red);
  field.SwitchPlayer();
  EXPECT_TRUE(MultiplayerController::IsMyTurn());
  field.DropInColumn(0);
  EXPECT_EQ(field.Cell(0, 2), Field::Blue);
  // A working copy's switch leaves the flag alone.
  field.SwitchSide();
  EXPECT_FALSE(field.IsPlayersTurn());
  EXPECT_TRUE(MultiplayerController::IsMyTurn());
}

}  // namespace
}  // namespace DropFourTests
