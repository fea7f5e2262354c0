// The sound manager's nine operations against the two settings, the
// "unless it is already playing" rule on the manual clock, and how a
// screen's manager is built and found.
#include "SoundTest.h"
#include "app/services/SoundManager.h"
#include "app/services/SoundSetup.h"
#include "engine/ui/Button.h"

namespace SoundTests {
namespace {

using Engine::AudioSource;
using Engine::Runtime;

// Runs the sound manager's operations from one table that pairs each method with the effect, pulse
// and repeat rule expected of it. The fixture loads a screen with a manager; the tests call a
// row's method, move the clock with Advance, and read the state of the sources and the logged
// vibrations. Vibrations() and Logged() both empty the log, so their order within a test matters.
struct Operation {
  const char* name;
  void (SoundManager::*call)();
  // Members, not objects: the pointers are applied to the manager of the moment, so the table
  // stays valid when a screen load replaces it.
  AudioSource* SoundManager::*source;
  const char* clip;
  int vibrationMs;   // 0: never vibrates
  bool dropsRepeat;  // a request while the effect still sounds is dropped
};

const Operation OPERATIONS[] = {
    {"PlayMyTurnSound", &SoundManager::PlayMyTurnSound, &SoundManager::MyTurnAudio, "my_turn", 50, true},
    {"PlayTapSound", &SoundManager::PlayTapSound, &SoundManager::TapAudio, "tap", 0, true},
    {"PlayWinnerSound", &SoundManager::PlayWinnerSound, &SoundManager::WinnerAudio, "winner", 100, false},
    {"PlayLoserSound", &SoundManager::PlayLoserSound, &SoundManager::LoserAudio, "loser", 100, false},
    {"PlayTimeOverSound", &SoundManager::PlayTimeOverSound, &SoundManager::TimeOverAudio, "time_over", 50, false},
    {"PlayChatSound", &SoundManager::PlayChatSound, &SoundManager::ChatBubbleAudio, "chat_bubble", 0, false},
    {"PlayDiceRollSound", &SoundManager::PlayDiceRollSound, &SoundManager::DiceRollAudio, "dice_roll", 0, false},
    {"PlayClimbSound", &SoundManager::PlayClimbSound, &SoundManager::ClimbAudio, "climb", 0, false},
    {"PlayFallingSound", &SoundManager::PlayFallingSound, &SoundManager::FallAudio, "fall", 0, false},
};

class SoundManagerTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    Runtime::Get().RegisterScreen("Game", [] { AddSoundManager(&Runtime::Get().CreateObject("Screen")->transform); });
    Runtime::Get().RegisterScreen("Plain", [] { Runtime::Get().CreateObject("Screen"); });
    Runtime::Get().LoadScreenNow("Game");
    // Drops what building the screen logged, so a test starts with an empty log.
    Engine::Log::TakeLines();
  }

  // Reads Instance anew at each call, so it follows a screen change; it needs a loaded screen that
  // has a manager, which Plain has not.
  static SoundManager& Manager() { return *SoundManager::Instance; }
  static AudioSource& SourceOf(const Operation& op) { return *(Manager().*op.source); }
  static void Call(const Operation& op) { (Manager().*op.call)(); }
  static void StopAll() {
    for (const Operation& op : OPERATIONS) SourceOf(op).Stop();
  }
};

TEST_F(SoundManagerTest, EachOperationPlaysItsEffectAndPulsesOnlyAsTheSettingsAllow) {
  struct Settings {
    // Only the value 1 means on: {5, 2} is expected to behave as {0, 0}.
    int sound, vibration;
  } settings[] = {{1, 1}, {0, 1}, {1, 0}, {0, 0}, {5, 2}};
  for (const Settings& s : settings) {
    SettingController::soundValue = s.sound;
    SettingController::vibrationValue = s.vibration;
    for (const Operation& op : OPERATIONS) {
      SCOPED_TRACE(testing::Message() << op.name << " sound " << s.sound << " vibration " << s.vibration);
      StopAll();
      Call(op);
      for (const Operation& other : OPERATIONS)
        EXPECT_EQ(SourceOf(other).IsPlaying(), &other == &op && s.sound == 1) << other.name;
      std::vector<std::string> pulses;
      // The pulse doesn't depend on the sound: with {0, 1} the winner operation is silent and
      // still logs "vibrate 100 ms".
      if (s.vibration == 1 && op.vibrationMs > 0)
        pulses.push_back("vibrate " + std::to_string(op.vibrationMs) + " ms");
      EXPECT_EQ(Vibrations(), pulses);
    }
  }
}

TEST_F(SoundManagerTest, ARepeatWhileSoundingIsDroppedOnlyWhereTheRuleSaysSo) {
  for (const Operation& op : OPERATIONS) {
    SCOPED_TRACE(op.name);
    StopAll();
    double length = SourceOf(op).clip->Length();
    Call(op);
    // For a clip of 1 second the repeat comes at 0.5 and the check at 1.01: a dropped repeat
    // leaves silence by then, a restarted clip runs until 1.5.
    Advance(length / 2);
    Call(op);
    // Just past the end of the first play: only a restart is still sounding.
    Advance(length / 2 + 0.01);
    EXPECT_EQ(SourceOf(op).IsPlaying(), !op.dropsRepeat);
    Call(op);
    EXPECT_TRUE(SourceOf(op).IsPlaying()) << "a request after the effect ended plays it again";
  }
}

TEST_F(SoundManagerTest, TheBuilderGivesEachEffectItsOwnSourceAndClip) {
  Engine::ScreenObject* object = Runtime::Get().Find("Screen/SoundManager");
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->Get<SoundManager>(), SoundManager::Instance);
  for (const Operation& op : OPERATIONS) {
    SCOPED_TRACE(op.name);
    AudioSource& source = SourceOf(op);
    EXPECT_EQ(source.object().transform.Parent(), &object->transform);
    ASSERT_TRUE(source.clip);
    EXPECT_EQ(source.clip->Name(), op.clip);
  }
}

TEST_F(SoundManagerTest, InstanceIsTheLoadedScreensManagerAndNeverAStaleOne) {
  SoundManager* first = SoundManager::Instance;
  ASSERT_NE(first, nullptr);
  Runtime::Get().LoadScreenNow("Game");
  EXPECT_NE(SoundManager::Instance, nullptr);
  // Compared with the manager found on the screen and not with first, since a new object may land
  // at the old one's address.
  EXPECT_EQ(SoundManager::Instance, Runtime::Get().Find("SoundManager")->Get<SoundManager>());
  Runtime::Get().LoadScreenNow("Plain");
  EXPECT_EQ(SoundManager::Instance, nullptr);
}

TEST_F(SoundManagerTest, MissingSoundFilesLeaveTheScreenSilentButVibrating) {
  Engine::Application::SetAssetFolder(scratch.string());
  // Loaded again because the clips are read while the screen is built, so the folder has to be
  // changed before that.
  Runtime::Get().LoadScreenNow("Game");
  EXPECT_TRUE(Logged("sounds/winner.wav"));
  for (const Operation& op : OPERATIONS) {
    SCOPED_TRACE(op.name);
    Call(op);
    EXPECT_FALSE(SourceOf(op).IsPlaying());
    EXPECT_EQ(Vibrations().size(), op.vibrationMs > 0 ? 1u : 0u);
  }
}

TEST_F(SoundManagerTest, ButtonsGivenTapSoundsTapWhenClickedHiddenOnesToo) {
  Runtime::Get().RegisterScreen("Buttons", [] {
    Engine::Transform* root = &Runtime::Get().CreateObject("Screen")->transform;
    AddSoundManager(root);
    Runtime::Get().CreateObject("Shown", root)->Add<Engine::Button>();
    Engine::ScreenObject* panel = Runtime::Get().CreateObject("Panel", root);
    Runtime::Get().CreateObject("Later", &panel->transform)->Add<Engine::Button>();
    // Hidden before AddTapSounds runs, so the button inside is only reached if inactive objects
    // are searched too.
    panel->SetActive(false);
    AddTapSounds(root);
  });
  Runtime::Get().LoadScreenNow("Buttons");
  Runtime::Get().Find("Panel")->SetActive(true);
  for (const char* name : {"Shown", "Later"}) {
    SCOPED_TRACE(name);
    // A tap sound still running from the previous button would pass the check by itself.
    Manager().TapAudio->Stop();
    Runtime::Get().Find(name)->Get<Engine::Button>()->Click();
    EXPECT_TRUE(Manager().TapAudio->IsPlaying());
  }
  // Changed after the buttons were wired, so the setting has to be read at each click.
  SettingController::soundValue = 0;
  Manager().TapAudio->Stop();
  Runtime::Get().Find("Shown")->Get<Engine::Button>()->Click();
  EXPECT_FALSE(Manager().TapAudio->IsPlaying());
}

}  // namespace
}  // namespace SoundTests
