// The dice race on its own screen, without a server: the token's steps in
// each player's direction, a goal reached in the middle of a roll, and the
// turn passing after a walk.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/match/MultiplayerController.h"
#include "app/network/Network.h"
#include "app/profile/SettingController.h"
#include "app/profile/User.h"
#include "app/services/SoundManager.h"
#include "engine/Application.h"
#include "engine/Easing.h"
#include "engine/PreferenceStore.h"
#include "engine/Runtime.h"
#include "games/dicegame/DiceManager.h"
#include "games/dicegame/DiceScreen.h"
#include "games/dicegame/GameManager.h"
#include "tests/support/ScratchFolder.h"

namespace {

using DiceGame::GameManager;

class Race : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Runtime::Reset();
    profile = FreshScratchFolder("zentoro-race");
    Engine::PreferenceStore::Open(profile);
    Engine::Application::SetAssetFolder(ZENTORO_TEST_ASSETS);
    SettingController::soundValue = 1;
    User::SaveUserData("Ann", 2, 1000);
    RegisterDiceScreen();
    Engine::Runtime::Get().LoadScreenNow("Dice");
  }

  void TearDown() override {
    Engine::Runtime::Reset();
    Network::Shutdown();
    Engine::PreferenceStore::Close();
    Engine::Application::SetAssetFolder("");
    std::filesystem::remove_all(profile);
  }

  static void Frames(int count) {
    for (int i = 0; i < count; ++i) Engine::Runtime::Get().Frame(1.0 / 60);
  }
  static GameManager& Game() { return *GameManager::Instance; }
  static float TokenY() { return Game().Token->localPosition.y; }
  static std::string PlaceOfDie() {
    return DiceGame::DiceManager::Instance->Dice->transform().Parent()->object.name;
  }

  std::filesystem::path profile;
};

TEST_F(Race, EachStepMovesOneUnitTowardTheRollersGoalInAQuarterSecond) {
  struct Case {
    bool mine;
    float start;
    int roll;
    std::vector<float> steps;
  } cases[] = {
      {true, 0, 4, {-1, -2, -3, -4}},
      {false, 0, 4, {1, 2, 3, 4}},
      {false, -6, 2, {-5, -4}},
      {true, 9, 6, {8, 7, 6, 5, 4, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.mine ? "mine " : "theirs ") << c.start << " + " << c.roll);
    SetUp();
    if (c.mine) Game().SetMyTurn();
    Game().Token->localPosition.y = c.start;
    Game().UpdateToken(c.roll);
    EXPECT_TRUE(SoundManager::Instance->TapAudio->IsPlaying());
    // Steps ease in and out along the sine curve.
    Frames(5);
    EXPECT_NEAR(TokenY(), c.start + (c.steps[0] - c.start) * Engine::Easing::InOutSine(1 / 3.0f), 1e-4);
    Frames(10);
    for (size_t k = 0; k < c.steps.size(); ++k) {
      EXPECT_FLOAT_EQ(TokenY(), c.steps[k]) << "after step " << k + 1;
      EXPECT_EQ(MultiplayerController::IsMyTurn(), c.mine && k + 1 < c.steps.size());
      Frames(15);
    }
    EXPECT_FLOAT_EQ(TokenY(), c.steps.back());
    // The roller's device hands the die to the opponent's place.
    EXPECT_EQ(PlaceOfDie(), "OpponentDiceButton");
    EXPECT_FALSE(MultiplayerController::IsGameOver());
    TearDown();
  }
}

TEST_F(Race, AGoalReachedMidRollEndsTheMatchAndTheRestOfTheRollStandsStill) {
  struct Case {
    bool mine;
    float start;
    float goal;
  } cases[] = {{true, -8, -11}, {false, 8, 11}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mine ? "my roll" : "their roll");
    SetUp();
    if (c.mine) Game().SetMyTurn();
    Game().Token->localPosition.y = c.start;
    Game().UpdateToken(5);
    Frames(29);
    EXPECT_FALSE(MultiplayerController::IsGameOver());
    // The third step reaches the goal: the end comes as it starts, and the
    // token still glides onto the goal.
    Frames(1);
    EXPECT_TRUE(MultiplayerController::IsGameOver());
    EXPECT_FLOAT_EQ(TokenY(), c.goal + (c.mine ? 1 : -1));
    Frames(15);
    EXPECT_FLOAT_EQ(TokenY(), c.goal);
    Frames(60);
    EXPECT_FLOAT_EQ(TokenY(), c.goal);
    EXPECT_EQ(User::Coins(), c.mine ? 1100 : 1000);
    EXPECT_EQ(MultiplayerController::Instance->GameoverTitle->sprite,
              c.mine ? MultiplayerController::Instance->WinnerSprite : MultiplayerController::Instance->LoserSprite);
    EXPECT_EQ(MultiplayerController::IsMyTurn(), c.mine);
    TearDown();
  }
}

TEST_F(Race, TheRaceSwingsBothWays) {
  Game().SetMyTurn();
  Game().UpdateToken(3);
  Frames(60);
  EXPECT_FLOAT_EQ(TokenY(), -3);
  Game().UpdateToken(6);
  Frames(100);
  EXPECT_FLOAT_EQ(TokenY(), 3);
  Game().SetMyTurn();
  Game().UpdateToken(5);
  Frames(100);
  EXPECT_FLOAT_EQ(TokenY(), -2);
}

TEST_F(Race, TheGoalsTakeTheSideColoursAndTheDieStartsWithTheFirstPlayer) {
  // Without a room this device is not the master: it plays yellow and the
  // die waits at the opponent's place.
  EXPECT_EQ(Game().MyEndPoint->color, (Engine::Color{1, 0.92156863f, 0.015686275f, 1}));
  EXPECT_EQ(Game().OpponentEndPoint->color, (Engine::Color{1, 0, 0, 1}));
  EXPECT_EQ(PlaceOfDie(), "OpponentDiceButton");
  EXPECT_FALSE(Game().DiceButton->interactable);
  EXPECT_FLOAT_EQ(Game().MyEndPoint->transform().Position().y, -11);
  EXPECT_FLOAT_EQ(Game().OpponentEndPoint->transform().Position().y, 11);
}

}  // namespace
