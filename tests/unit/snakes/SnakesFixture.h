/*
 * Gives each snakes test a freshly loaded screen with a scratch profile, and helpers that judge
 * the game by what is on the screen. SetUp notes where both pawns wait before a frame has run, and
 * SquareOf later compares a pawn's place with the squares and with that note. Game time moves when
 * a test calls Frames, so timings can be checked to the frame. Game and Board dereference the
 * instances that the loaded screen provides, so they are for use between SetUp and TearDown.
 */
#pragma once

// The "Snakes" screen on the manual clock, on its own: no server, so this
// device is not the room's master and only the test moves the match on.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/match/MultiplayerController.h"
#include "app/network/Network.h"
#include "app/profile/SettingController.h"
#include "app/profile/User.h"
#include "app/services/SoundManager.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Runtime.h"
#include "games/snakes/BoardManager.h"
#include "games/snakes/DiceManager.h"
#include "games/snakes/GameManager.h"
#include "games/snakes/PlayerController.h"
#include "games/snakes/SnakesScreen.h"
#include "tests/support/ScratchFolder.h"

namespace SnakesTests {

class SnakesFixture : public ::testing::Test {
 protected:
  // The order matters: the preference store is open before the user is saved, and the assets, the
  // user and the screen's registration are in place before the screen loads.
  void SetUp() override {
    Engine::Runtime::Reset();
    profile = FreshScratchFolder("zentoro-snakes");
    Engine::PreferenceStore::Open(profile);
    Engine::Application::SetAssetFolder(ZENTORO_TEST_ASSETS);
    SettingController::soundValue = 1;
    User::SaveUserData("Ann", 2, 1000);
    RegisterSnakesScreen();
    Engine::Runtime::Get().LoadScreenNow("Snakes");
    // Must come before any move, since SquareOf reports 0 by comparing with these places.
    for (auto* player : {Game().MyPlayer, Game().OpponentPlayer}) home[player] = player->Pawn->Position();
    // Drops what loading logged, so that a test sees the lines of its own moves.
    Engine::Log::TakeLines();
  }

  // The screen goes first, while the store is still open, and the folder goes last, after the
  // store that uses it has been closed.
  void TearDown() override {
    Engine::Runtime::Reset();
    Network::Shutdown();
    Engine::PreferenceStore::Close();
    Engine::Application::SetAssetFolder("");
    std::filesystem::remove_all(profile);
  }

  // Frames have a fixed length of 1/60 second, so 15 are a quarter second and 60 a second.
  static void Frames(int count) {
    for (int i = 0; i < count; ++i) Engine::Runtime::Get().Frame(1.0 / 60);
  }

  static SnakeAndLadders::GameManager& Game() { return *SnakeAndLadders::GameManager::Instance; }
  static SnakeAndLadders::BoardManager& Board() { return *SnakeAndLadders::BoardManager::Instance; }

  // The square a pawn stands on, 0 while it waits beside the board, -1
  // while it is between places.
  int SquareOf(const SnakeAndLadders::PlayerController* player) const {
    // Positions are floats, so being within 0.01 counts as standing on a place. Entry 0 is square
    // 1, hence the added one.
    Engine::Vec3 at = player->Pawn->Position();
    const auto& places = Board().AllPositions;
    for (size_t k = 0; k < places.size(); ++k)
      if ((places[k]->Position() - at).Length() < 0.01f) return static_cast<int>(k) + 1;
    return (at - home.at(player)).Length() < 0.01f ? 0 : -1;
  }

  static std::string PlaceOfDie() {
    // The object two levels above the die is named after the player whose place it is in.
    return SnakeAndLadders::DiceManager::Instance->Dice->transform().Parent()->Parent()->object.name;
  }

  // A missing sound source counts as not playing.
  static bool Playing(Engine::AudioSource* sound) { return sound && sound->IsPlaying(); }

  std::filesystem::path profile;
  std::map<const SnakeAndLadders::PlayerController*, Engine::Vec3> home;
};

}  // namespace SnakesTests
