#pragma once

// Shared set-up of the reward wheel's tests: a scratch screen holding the
// profile manager (for the coin displays) and the wheel panel, opened; the
// advertising front; the local clock based on 2026-12-22 00:00:00; and taps
// that go through hit-testing as a player's do.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "app/core/StringConstants.h"
#include "app/menu/FortuneWheelManager.h"
#include "app/menu/UserProfileManager.h"
#include "app/menu/WheelPanel.h"
#include "app/profile/User.h"
#include "app/services/Adsmanager.h"
#include "app/services/SoundSetup.h"
#include "app/ui/Ui.h"
#include "engine/DateTime.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/Runtime.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"

namespace WheelTests {

constexpr double FRAME = 1.0 / 60;
// 2026-12-22 00:00:00: 739 606 days after 0001-01-01, as counted by a
// proleptic Gregorian ordinal, times 864 000 000 000 ticks a day.
constexpr int64_t BASE_TICKS = 639'334'944'000'000'000;
constexpr int START_COINS = 1000;

class WheelTest : public ::testing::Test {
 protected:
  using Tune = std::function<void(FortuneWheelManager&)>;

  void SetUp() override {
    Engine::Runtime::Reset();
    Engine::PreferenceStore::Close();
    Engine::DateTime::SetBase(Engine::DateTime(BASE_TICKS));
    User::SaveUserData("Ann", 0, START_COINS);
    Engine::Log::TakeLines();
    Engine::Runtime::Get().RegisterScreen("Elsewhere", [] { Ui::MakeScreenRoot(); });
  }
  void TearDown() override {
    Engine::Runtime::Reset();
    Engine::PreferenceStore::Close();
  }

  /// Loads the wheel's screen; `tune` changes the wheel's data before it is
  /// created, as a screen's saved set-up would. The wheel waits its own
  /// default period of ten seconds unless `menuPeriod` keeps the one the
  /// menu's screen data sets.
  void Open(Tune tune = {}, bool menuPeriod = false) {
    Engine::Runtime::Get().RegisterScreen("Wheel", [tune, menuPeriod] {
      Engine::Transform* canvas = Ui::MakeScreenRoot();
      auto* profile = canvas->object.Add<UserProfileManager>();
      profile->Coins.push_back(Ui::Label(canvas, "Coins", {0, 470}, {100, 20}, "", 10));
      AddSoundManager(canvas);
      Engine::ScreenObject* panel = BuildWheelPanel(canvas);
      auto& wheel = *canvas->object.Get<FortuneWheelManager>();
      if (!menuPeriod) {
        wheel.TimerMaxHours = 0;
        wheel.TimerMaxMinutes = 0;
        wheel.TimerMaxSeconds = 10;
      }
      if (tune) tune(wheel);
      panel->SetActive(true);
      Engine::Runtime::Get().CreateObject("Adsmanager")->Add<Adsmanager>();
    });
    Engine::Runtime::Get().LoadScreenNow("Wheel");
    wheel = FortuneWheelManager::instance;
    ASSERT_NE(wheel, nullptr);
  }

  static void Frames(int count, double seconds = FRAME) {
    for (int i = 0; i < count; ++i) Engine::Runtime::Get().Frame(seconds);
  }

  static Engine::ScreenObject* Object(const std::string& name) {
    Engine::ScreenObject* o = Engine::Runtime::Get().Find(name);
    EXPECT_NE(o, nullptr) << name;
    return o;
  }
  static std::string TextOf(const std::string& name) { return Object(name)->Get<Engine::Text>()->text; }
  static bool Clickable(const std::string& name) { return Object(name)->Get<Engine::Button>()->interactable; }
  static bool Shown(const std::string& name) { return Object(name)->IsActive(); }

  /// A press and release at the object's centre within one frame.
  static void Tap(const std::string& name, double seconds = FRAME) {
    Engine::Vec2 at = Engine::PlaceOnScreen(Object(name)->transform).rect.Center();
    Engine::Input::PointerMove(at);
    Engine::Input::PointerDown(at);
    Engine::Input::PointerUp(at);
    Frames(1, seconds);
  }

  static std::string Stored() { return Engine::PreferenceStore::GetString(StringConstants::PREFS_SPIN); }
  static bool Logged(const std::string& text) {
    for (const std::string& line : Engine::Log::TakeLines())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }

  /// Spins with the free button and runs the frames until the spin ends.
  void SpinToTheEnd() {
    Tap("FreeSpin");
    Frames(static_cast<int>(FortuneWheelManager::SPIN_SECONDS / FRAME) + 2);
  }

  FortuneWheelManager* wheel = nullptr;
};

}  // namespace WheelTests
