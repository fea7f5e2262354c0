// The stored time of the last free spin decides what a new wheel offers; a
// value that is not a tick count offers a spin and is kept until replaced.
#include "app/core/StringConstants.h"
#include "tests/unit/menu/wheel/WheelTest.h"

namespace WheelTests {
namespace {

struct StoredCase {
  const char* name;
  std::string stored;
  const char* shown;  // one frame after the wheel is created
  bool freeClickable;
  bool broken;
  friend void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }
};

class WheelStored : public WheelTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(WheelStored, ANewWheelReadsTheStoredSpinTime) {
  const StoredCase& c = GetParam();
  Engine::PreferenceStore::SetString(StringConstants::PREFS_SPIN, c.stored);
  Open();
  Frames(1);
  EXPECT_EQ(TextOf("NextFreeTurnTimerText"), c.shown);
  EXPECT_EQ(Clickable("FreeSpin"), c.freeClickable);
  EXPECT_EQ(Logged("is not a tick count"), c.broken);
  EXPECT_EQ(Stored(), c.stored);

  if (!c.freeClickable) return;
  Tap("FreeSpin");
  EXPECT_TRUE(Engine::DateTime::Parse(Stored()).has_value()) << Stored();
}

constexpr int64_t SECOND = Engine::DateTime::TICKS_PER_SECOND;

INSTANTIATE_TEST_SUITE_P(
    Values, WheelStored,
    ::testing::Values(
        StoredCase{"SpunThreeSecondsAgo", std::to_string(BASE_TICKS - 3 * SECOND), "00:00:06", false, false},
        StoredCase{"SpunAnHourAgo", std::to_string(BASE_TICKS - 3600 * SECOND), "Spin", true, false},
        StoredCase{"Letters", "abc", "Spin", true, true}, StoredCase{"Empty", "", "Spin", true, true},
        StoredCase{"Spaced", "6393 34944", "Spin", true, true},
        StoredCase{"Signed", "-" + std::to_string(BASE_TICKS), "Spin", true, true},
        StoredCase{"Fraction", std::to_string(BASE_TICKS) + ".5", "Spin", true, true},
        StoredCase{"TooLong", "99999999999999999999999", "Spin", true, true},
        StoredCase{"AfterTheYear9999", "3155378976000000000", "Spin", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WheelTest, ReopeningDuringTheWaitShowsTheButtonsOfTheWait) {
  Engine::PreferenceStore::SetString(StringConstants::PREFS_SPIN, std::to_string(BASE_TICKS - 3 * SECOND));
  Open([](FortuneWheelManager& w) {
    w.TimerMaxMinutes = 2;
    w.TimerMaxSeconds = 0;
  });
  Frames(1);
  EXPECT_EQ(TextOf("NextFreeTimerSpinIconText"), "00:01:56");
  EXPECT_FALSE(Clickable("FreeSpin"));
  EXPECT_TRUE(Clickable("VideoSpin"));
}

// A sector with reward 250 at angle 90: the spin turns the wheel towards
// 1890 degrees, and the next spin starts from 90. Frames of a quarter second
// end the first spin exactly on its final angle.
TEST_F(WheelTest, ASpinOntoTheSameSectorTurnsAgainFromItsRestingAngle) {
  Open([](FortuneWheelManager& w) {
    w.Sectors = {{90, 250}};
    w.RewardText.resize(1);
  });
  EXPECT_EQ(wheel->RewardText[0]->text, "250\nCoins");
  EXPECT_EQ(wheel->RewardText[0]->transform().localEulerAngles.z, -90);
  Tap("FreeSpin", 0.25);
  Frames(15, 0.25);
  EXPECT_EQ(wheel->Circle->transform.localEulerAngles.z, 1890);
  EXPECT_FALSE(Shown("RewardPanel"));
  Frames(1, 0.25);
  EXPECT_TRUE(Shown("RewardPanel"));
  EXPECT_EQ(TextOf("WinningAmountText"), "You Won 250 Coins");
  EXPECT_EQ(User::Coins(), START_COINS + 250);

  Tap("CollectButton");
  Frames(40, 0.25);
  wheel->WinningAmountText = nullptr;
  Tap("FreeSpin");
  float z = wheel->Circle->transform.localEulerAngles.z;
  EXPECT_GE(z, 90);
  EXPECT_LT(z, 91);
  Frames(60);
  EXPECT_FALSE(Shown("RewardPanel"));
  EXPECT_FALSE(Clickable("BackButton"));
  Frames(200);
  EXPECT_TRUE(Shown("RewardPanel"));
  EXPECT_EQ(User::Coins(), START_COINS + 500);
  EXPECT_TRUE(Logged("You Won 250 Coins!!"));
}

}  // namespace
}  // namespace WheelTests
