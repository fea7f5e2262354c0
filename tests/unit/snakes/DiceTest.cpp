// The die: its timeline from the roll to the hand-over, its faces and
// scales, where it is shown, and no roll once the match is over.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/unit/snakes/SnakesFixture.h"

namespace SnakesTests {
namespace {

using SnakeAndLadders::DiceManager;

class Die : public SnakesFixture {
 protected:
  DiceManager& Dice() { return *DiceManager::Instance; }
  bool Rolling() {
    const auto& pictures = Dice().AnimationDice;
    return std::find(pictures.begin(), pictures.end(), Dice().Dice->sprite) != pictures.end();
  }
  float Scale() { return Dice().Dice->transform().localScale.x; }
};

TEST_F(Die, ShowsFourRollingPicturesThenTheFaceAndHandsOverAfterOneSecond) {
  // A roll that the pawn cannot use passes the turn, so the hand-over shows
  // as the die moving to the opponent's place.
  for (int value : {6, 2}) {
    SCOPED_TRACE(value);
    Game().SetMyTurn();
    Dice().RollingDice(value);
    struct Step {
      int frames;  // since the previous step
      bool rolling;
      float scale;
    } steps[] = {{5, false, 1}, {1, true, 1.5f}, {6, true, 2}, {6, true, 1.5f}, {6, true, 1}};
    for (const auto& s : steps) {
      Frames(s.frames);
      EXPECT_EQ(Rolling(), s.rolling);
      EXPECT_FLOAT_EQ(Scale(), s.scale);
      EXPECT_EQ(Dice().Dice->transform().localScale.z, 0);
    }
    Frames(6);
    EXPECT_EQ(Dice().Dice->sprite, Dice().AllDice[value - 1]);
    EXPECT_FLOAT_EQ(Scale(), 1);
    Frames(29);
    EXPECT_EQ(PlaceOfDie(), "MyPlayer");
    Frames(1);
    EXPECT_EQ(PlaceOfDie(), "OpponentPlayer");
    EXPECT_EQ(Dice().Dice->transform().localPosition, (Engine::Vec3{0, 0, 0}));
    EXPECT_EQ(Dice().Dice->transform().localScale, (Engine::Vec3{1, 1, 0}));
  }
}

TEST_F(Die, AOneEndsOnTheFirstFaceAndEntersThePawn) {
  Game().SetMyTurn();
  Dice().RollingDice(1);
  Frames(30);
  EXPECT_EQ(Dice().Dice->sprite, Dice().AllDice[0]);
  Frames(30 + 15);
  EXPECT_EQ(SquareOf(Game().MyPlayer), 1);
}

TEST_F(Die, TheButtonRollsOnlyWhileTheMatchGoesOn) {
  Game().SetMyTurn();
  MultiplayerController::Instance->CurrentMatch().SetOver(true);
  Game().DiceButton->onClick.CallLater();
  EXPECT_TRUE(Game().DiceButton->interactable);
  MultiplayerController::Instance->CurrentMatch().SetOver(false);
  Game().DiceButton->onClick.CallLater();
  EXPECT_FALSE(Game().DiceButton->interactable);
}

}  // namespace
}  // namespace SnakesTests
