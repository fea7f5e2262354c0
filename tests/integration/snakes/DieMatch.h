#pragma once

// One device on a die game's screen (snakes and ladders or the dice race)
// against a scripted peer: the screen's pictures from the test assets, and
// the peer's rolls as the other device sends them.
#include <cstdint>

#include "app/services/SoundManager.h"
#include "engine/Application.h"
#include "games/die/RollHandOver.h"
#include "tests/integration/match/MatchFixture.h"

class DieMatch : public MatchFixture {
 protected:
  explicit DieMatch(void (*registerScreen)()) : registerScreen(registerScreen) {}

  void SetUp() override {
    MatchFixture::SetUp();
    Engine::Application::SetAssetFolder(ZENTORO_TEST_ASSETS);
    registerScreen();
  }
  void TearDown() override {
    MatchFixture::TearDown();
    Engine::Application::SetAssetFolder("");
  }

  // Until this device has the roll: its arrival starts the die-roll sound.
  bool RollArrived() {
    return Settle([] { return SoundManager::Instance->DiceRollAudio->IsPlaying(); });
  }

  void PeerRolls(int value, bool thenHandsOver = false) {
    peer->Client.SendEvent(Die::RollHandOver::ROLL, std::int32_t{value}, Net::Receivers::All);
    if (thenHandsOver) peer->Client.SendEvent(Die::RollHandOver::TURN, true);
    ASSERT_TRUE(RollArrived());
    if (thenHandsOver) Drain();
  }

 private:
  void (*registerScreen)();
};
