// The video button goes through the advertising front and the stand-in: only
// a video watched to its end makes a spin available.
#include "app/core/StringConstants.h"
#include "engine/ads/Ads.h"
#include "tests/unit/menu/wheel/WheelTest.h"

namespace WheelTests {
namespace {

constexpr int VIDEO_FRAMES = static_cast<int>(Engine::Ads::REWARDED_SECONDS / FRAME);

class WheelVideo : public WheelTest {
 protected:
  // A spin has been taken and collected; five minutes of waiting are left.
  void Wait() {
    Open([](FortuneWheelManager& w) {
      w.TimerMaxMinutes = 5;
      w.TimerMaxSeconds = 0;
    });
    SpinToTheEnd();
    Tap("CollectButton");
    ASSERT_FALSE(Clickable("FreeSpin"));
    ASSERT_TRUE(Clickable("VideoSpin"));
    Tap("VideoSpin");
    ASSERT_TRUE(Engine::Ads::IsRewardedVideoShown());
  }
  static bool Waiting() {
    return !Clickable("FreeSpin") && TextOf("NextFreeTurnTimerText").starts_with("00:04:") &&
           TextOf("NextFreeTimerSpinIconText") != "Ready!";
  }
};

TEST_F(WheelVideo, AVideoWatchedToItsEndMakesASpinAvailable) {
  Wait();
  Frames(VIDEO_FRAMES - 6);
  EXPECT_TRUE(Waiting());
  Frames(8);
  EXPECT_FALSE(Engine::Ads::IsRewardedVideoShown());
  EXPECT_EQ(TextOf("NextFreeTurnTimerText"), "Spin");
  EXPECT_EQ(TextOf("NextFreeTimerSpinIconText"), "Ready!");
  EXPECT_TRUE(Clickable("FreeSpin"));
  EXPECT_FALSE(Clickable("VideoSpin"));

  // The spin it gave is a free spin: it stores a new time and a new wait.
  std::string before = Stored();
  Tap("FreeSpin");
  EXPECT_NE(Stored(), before);
  Frames(1);
  EXPECT_EQ(TextOf("NextFreeTurnTimerText"), "00:04:59");
}

TEST_F(WheelVideo, AVideoClosedEarlyGivesNothing) {
  Wait();
  Frames(VIDEO_FRAMES / 2);
  Tap("AdRewardedClose");
  EXPECT_FALSE(Engine::Ads::IsRewardedVideoShown());
  EXPECT_TRUE(Waiting());
  Frames(VIDEO_FRAMES);
  EXPECT_TRUE(Waiting());
}

// The menu may be gone by the time the video ends; the spin it earned is
// then offered by the next wheel.
TEST_F(WheelVideo, AVideoEndingAfterTheWheelIsGoneKeepsItsSpin) {
  Wait();
  Engine::Runtime::Get().LoadScreen("Elsewhere");
  Frames(1);
  EXPECT_EQ(FortuneWheelManager::instance, nullptr);
  ASSERT_TRUE(Engine::Ads::IsRewardedVideoShown());
  Frames(VIDEO_FRAMES);
  EXPECT_FALSE(Engine::Ads::IsRewardedVideoShown());
  EXPECT_FALSE(Engine::PreferenceStore::HasKey(StringConstants::PREFS_SPIN));
  EXPECT_TRUE(Logged("no reward wheel"));

  Open();
  Frames(1);
  EXPECT_EQ(TextOf("NextFreeTurnTimerText"), "Spin");
  EXPECT_TRUE(Clickable("FreeSpin"));
}

TEST_F(WheelTest, WithoutFreeTurnsOnlyAVideoGivesASpin) {
  Open([](FortuneWheelManager& w) { w.IsFreeTurnEnabled = false; });
  Frames(1);
  EXPECT_FALSE(Clickable("FreeSpin"));
  wheel->TurnWheelButtonClick();
  EXPECT_TRUE(Logged("Wait for Next Turn"));
  EXPECT_FALSE(Engine::PreferenceStore::HasKey(StringConstants::PREFS_SPIN));

  Tap("VideoSpin");
  Frames(VIDEO_FRAMES + 2);
  EXPECT_TRUE(Clickable("FreeSpin"));
  SpinToTheEnd();
  EXPECT_GT(User::Coins(), START_COINS);
  EXPECT_FALSE(Clickable("FreeSpin"));
  EXPECT_TRUE(Clickable("VideoSpin"));
}

}  // namespace
}  // namespace WheelTests
