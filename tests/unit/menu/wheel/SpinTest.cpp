// A spin lands on the sector it credits, stores its time and starts the
// waiting period; the wheel's buttons follow its state.
#include <cmath>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "app/core/StringConstants.h"
#include "engine/Application.h"
#include "tests/unit/menu/wheel/WheelTest.h"

namespace WheelTests {
namespace {

// Degrees clockwise from the top of a direction given with y pointing up.
double Clockwise(double x, double yUp) {
  // With x as the first argument, atan2 gives 0 for straight up and grows clockwise: (1, 0) gives
  // 90, and (-1, 0) gives -90, which becomes 270.
  double a = std::atan2(x, yUp) * 180 / M_PI;
  return a < 0 ? a + 360 : a;
}

// A sector as the picture draws it: clockwise from one edge to the other.
struct Span {
  // A sector may cross the top, so `to` can be smaller than `from`. From 337.5 to 22.5 the width
  // is fmod(22.5 - 337.5 + 360, 360) = 45.
  double from;
  double to;
  double Width() const { return std::fmod(to - from + 360, 360); }
  // The starting edge belongs to the sector and the ending edge does not, so two neighbours never
  // both hold the angle they share.
  bool Holds(double a) const { return std::fmod(a - from + 360, 360) < Width(); }
  // Degrees to the nearer edge, for an angle the sector holds. In the span from 337.5 to 22.5 the
  // angle 10 lies 32.5 past the start and 12.5 before the end, so its margin is 12.5.
  double Margin(double a) const {
    double off = std::fmod(a - from + 360, 360);
    return std::min(off, Width() - off);
  }
};

// The sector paths of wheel_sectors.svg ("M centre L edge A r r 0 0 1 edge Z").
std::vector<Span> DrawnSectors() {
  // A file that cannot be opened gives an empty string and so no spans; the caller's check for
  // eight sectors then fails.
  std::ifstream in(std::string(ZENTORO_TEST_ASSETS) + "/images/wheel_sectors.svg");
  std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::regex path(R"re(id="sector-\d+" d="M240 240L([-\d.]+) ([-\d.]+)A[\d.]+ [\d.]+ 0 0 1 ([-\d.]+) ([-\d.]+)Z")re");
  std::vector<Span> spans;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), path); it != std::sregex_iterator(); ++it) {
    auto at = [&](int i) { return std::stod((*it)[i].str()); };
    // SVG's y points down.
    spans.push_back({Clockwise(at(1) - 240, 240 - at(2)), Clockwise(at(3) - 240, 240 - at(4))});
  }
  return spans;
}

TEST_F(WheelTest, FirstStartOffersASpinAndLabelsEachSector) {
  Open();
  Frames(1);
  EXPECT_EQ(TextOf("NextFreeTurnTimerText"), "Spin");
  EXPECT_EQ(TextOf("NextFreeTimerSpinIconText"), "Ready!");
  EXPECT_TRUE(Clickable("FreeSpin"));
  EXPECT_FALSE(Clickable("VideoSpin"));
  ASSERT_EQ(wheel->RewardText.size(), 8u);
  for (size_t i = 0; i < wheel->RewardText.size(); ++i) {
    EXPECT_EQ(wheel->RewardText[i]->text, std::to_string(wheel->Sectors[i].RewardValue) + "\nCoins");
    // A sector's Angle is the turn that brings it under the pointer, so its label is turned back
    // by as much. At Angle 90 the label has -90, and a wheel at rest on 90 plus whole turns shows
    // it upright.
    EXPECT_EQ(wheel->RewardText[i]->transform().localEulerAngles.z, -wheel->Sectors[i].Angle);
    EXPECT_EQ(wheel->RewardText[i]->transform().Parent(), &wheel->Circle->transform);
  }
}

// The check follows what a player sees, without the Sectors data: the pointer's tip gives a drawn
// sector, the sector its label, and the label the coins that must have been credited.
TEST_F(WheelTest, TheSectorUnderThePointerIsTheSectorCredited) {
  std::vector<Span> spans = DrawnSectors();
  ASSERT_EQ(spans.size(), 8u);
  Open();
  auto onWheel = [&](Engine::Vec3 world) {
    Engine::Vec3 local = wheel->Circle->transform.ToLocal(world);
    return Clockwise(local.x, local.y);
  };
  // Each drawn sector holds exactly one label.
  std::vector<int> labelOf(spans.size(), -1);
  // Labels are children of the wheel, so their local positions are in the same turning coordinates
  // as the drawn sectors and need no conversion.
  for (size_t i = 0; i < wheel->RewardText.size(); ++i) {
    Engine::Vec3 p = wheel->RewardText[i]->transform().localPosition;
    for (size_t s = 0; s < spans.size(); ++s)
      if (spans[s].Holds(Clockwise(p.x, p.y))) {
        EXPECT_EQ(labelOf[s], -1) << "two labels on sector " << s;
        labelOf[s] = static_cast<int>(i);
      }
  }
  Engine::Transform& pointer = Object("WheelPointer")->transform;
  std::set<size_t> landed;
  // The test does not choose where a spin lands, so it spins until each sector has come up. The
  // limit of 400 ends the loop if one never does, and the last check then fails.
  for (int spin = 0; spin < 400 && landed.size() < spans.size(); ++spin) {
    int before = User::Coins();
    SpinToTheEnd();
    int credited = User::Coins() - before;
    // The pointer's position is its centre; half its height below that is the tip that touches the
    // wheel.
    Engine::Vec3 tip = pointer.Position() - Engine::Vec3{0, pointer.size.y / 2, 0};
    double shown = onWheel(tip);
    size_t s = 0;
    while (s < spans.size() && !spans[s].Holds(shown)) ++s;
    ASSERT_LT(s, spans.size());
    EXPECT_GT(spans[s].Margin(shown), 10) << "the pointer rests near an edge";
    ASSERT_GE(labelOf[s], 0);
    Engine::Text* label = wheel->RewardText[labelOf[s]];
    EXPECT_EQ(label->text, std::to_string(credited) + "\nCoins");
    EXPECT_EQ(TextOf("WinningAmountText"), "You Won " + std::to_string(credited) + " Coins");
    // The label under the pointer reads upright.
    double tilt = std::remainder(label->transform().WorldRotationZ(), 360.0);
    // remainder() folds whole turns into -180 to 180, so a label at 359.5 degrees counts as tilted
    // by -0.5.
    EXPECT_NEAR(tilt, 0, 1);
    landed.insert(s);
    // Without collecting the reward and dropping the waiting period, the next free spin would be
    // refused and credit nothing.
    Tap("CollectButton");
    wheel->ResetTimer();
  }
  EXPECT_EQ(landed.size(), spans.size());
}

TEST_F(WheelTest, AFreeSpinStoresItsTickCountAndCountsDownWhileTurning) {
  Open();
  // Waiting 2.5 s first keeps the click's time apart from the clock's base, so a stored base time
  // would be noticed.
  Frames(150);
  Tap("FreeSpin");
  // Clicked in frame 151, that is 151/60 s after 2026-12-22 00:00:00.
  EXPECT_EQ(Stored(), std::to_string(BASE_TICKS + std::llround(151.0 / 60 * 1e7)));
  for (const char* button : {"FreeSpin", "VideoSpin", "BackButton"}) EXPECT_FALSE(Clickable(button)) << button;
  Frames(1);
  EXPECT_EQ(TextOf("NextFreeTurnTimerText"), "00:00:09");
  EXPECT_EQ(TextOf("NextFreeTimerSpinIconText"), "00:00:09");
  Frames(120);
  // 121 frames after the click about 2.02 s have passed and 7.98 s are left; the display cuts this
  // down to whole seconds.
  EXPECT_EQ(TextOf("NextFreeTurnTimerText"), "00:00:07");
  EXPECT_FALSE(Shown("RewardPanel"));

  // Now 246 frames, or 4.1 s, after the click, the spin is over but 5.9 s of waiting remain, so
  // only the free button stays off.
  Frames(125);
  EXPECT_TRUE(Shown("RewardPanel"));
  EXPECT_TRUE(Clickable("BackButton"));
  EXPECT_TRUE(Clickable("VideoSpin"));
  EXPECT_FALSE(Clickable("FreeSpin"));
  int credited = User::Coins() - START_COINS;
  EXPECT_GT(credited, 0);
  EXPECT_EQ(TextOf("Coins"), std::to_string(User::Coins()));
  EXPECT_NE(Engine::PreferenceStore::GetString(StringConstants::PREFS_LOGIN).find("\"coins\":" + std::to_string(User::Coins())),
            std::string::npos);

  // While waiting, the free spin is refused and nothing changes.
  std::string stored = Stored();
  Tap("CollectButton");
  // The direct call goes past the disabled button and reaches the method's own check of the
  // waiting period.
  wheel->TurnWheelButtonClick();
  EXPECT_TRUE(Logged("Wait for Next Turn"));
  EXPECT_EQ(Stored(), stored);
  EXPECT_EQ(User::Coins(), START_COINS + credited);
}

TEST_F(WheelTest, TheBackButtonWaitsForTheSpinToEnd) {
  Open();
  Tap("FreeSpin");
  Frames(60);
  Tap("BackButton");
  EXPECT_TRUE(Shown("WheelPanel"));
  Frames(200);
  Tap("CollectButton");
  Tap("BackButton");
  EXPECT_FALSE(Shown("WheelPanel"));
}

TEST_F(WheelTest, ASpinIsFreeAgainOnceLessThanASecondIsLeft) {
  Open();
  Tap("FreeSpin");
  double clicked = Engine::Time::realTime;
  std::set<std::string> shown;
  // The limit of 11 s ends the loop if the spin never becomes free.
  while (TextOf("NextFreeTurnTimerText") != "Spin" && Engine::Time::realTime < clicked + 11) {
    shown.insert(TextOf("NextFreeTurnTimerText"));
    Frames(1);
  }
  double waited = Engine::Time::realTime - clicked;
  EXPECT_GT(waited, 9);
  // The spin is offered in the first frame with less than a second left, hence at most one frame
  // after 9 s; 1e-9 allows for rounding in the summed frame times. For the same reason "00:00:00"
  // never appears.
  EXPECT_LE(waited, 9 + FRAME + 1e-9);
  EXPECT_TRUE(shown.count("00:00:01"));
  EXPECT_FALSE(shown.count("00:00:00"));
  EXPECT_EQ(TextOf("NextFreeTimerSpinIconText"), "Ready!");
  EXPECT_TRUE(Clickable("FreeSpin"));
  EXPECT_FALSE(Clickable("VideoSpin"));
}

struct PeriodCase {
  int hours;
  int minutes;
  int seconds;
  const char* firstShown;
  friend void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.firstShown; }
};

class WheelPeriod : public WheelTest, public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(WheelPeriod, CountdownStartsOneFrameBelowThePeriod) {
  const PeriodCase& c = GetParam();
  // The case is captured by value because the registered screen keeps the function.
  Open([c](FortuneWheelManager& w) {
    w.TimerMaxHours = c.hours;
    w.TimerMaxMinutes = c.minutes;
    w.TimerMaxSeconds = c.seconds;
  });
  Tap("FreeSpin");
  Frames(1);
  EXPECT_EQ(TextOf("NextFreeTurnTimerText"), c.firstShown);
  EXPECT_EQ(TextOf("NextFreeTimerSpinIconText"), c.firstShown);
}

// Each text is the period less one frame, cut to whole seconds: 2 h 5 min less 1/60 s is
// 02:04:59.98, shown as "02:04:59". The cases borrow across seconds, minutes and hours.
INSTANTIATE_TEST_SUITE_P(Periods, WheelPeriod,
                         ::testing::Values(PeriodCase{0, 0, 10, "00:00:09"}, PeriodCase{2, 5, 0, "02:04:59"},
                                           PeriodCase{0, 1, 30, "00:01:29"}, PeriodCase{23, 59, 59, "23:59:58"}));

TEST_F(WheelTest, TheMenusWheelOffersAFreeSpinEveryFourHours) {
  Open({}, true);
  Tap("FreeSpin");
  Frames(1);
  EXPECT_EQ(TextOf("NextFreeTurnTimerText"), "03:59:59");
  // 3600 frames are one minute, so with the frame before them 60.02 s of the four hours are gone.
  Frames(60 * 60);
  EXPECT_EQ(TextOf("NextFreeTimerSpinIconText"), "03:58:59");
  EXPECT_FALSE(Clickable("FreeSpin"));
}

TEST_F(WheelTest, ASpinTicksAsSectorsPassThePointerAndTheRewardSoundsAtItsEnd) {
  Engine::Application::SetAssetFolder(ZENTORO_TEST_ASSETS);  // the clips
  Open();
  Tap("FreeSpin");
  int ticks = 0;
  for (int frame = 0; frame < 235; ++frame) {
    Frames(1);
    if (SoundManager::Instance->TapAudio->IsPlaying()) ++ticks;
    // Stopping the clip after each frame means that a clip found playing next time was started in
    // that very frame, so one long tick is not counted twice.
    SoundManager::Instance->TapAudio->Stop();
  }
  // Five turns and more pass forty sector edges; the slow end passes few
  // of them, so most frames tick only while the wheel is fast.
  EXPECT_GT(ticks, 20);
  EXPECT_FALSE(SoundManager::Instance->WinnerAudio->IsPlaying());
  // The loop ends just short of the spin's end, and these ten frames carry it past; the winner
  // clip must start in between.
  Frames(10);
  EXPECT_TRUE(Shown("RewardPanel"));
  EXPECT_TRUE(SoundManager::Instance->WinnerAudio->IsPlaying());
  Engine::Application::SetAssetFolder("");
}

// With a period shorter than a spin, the spin becomes free again while the
// wheel still turns; the running spin must end and pay before another starts.
TEST_F(WheelTest, ASpinFreedDuringASpinWaitsForItsEnd) {
  Open([](FortuneWheelManager& w) { w.TimerMaxSeconds = 2; });
  Tap("FreeSpin");
  // 2.5 s after the click the two-second period has run out while the wheel is still turning.
  Frames(150);
  EXPECT_EQ(TextOf("NextFreeTurnTimerText"), "Spin");
  EXPECT_FALSE(Clickable("FreeSpin"));
  float turned = wheel->Circle->transform.localEulerAngles.z;
  wheel->TurnWheelButtonClick();
  Frames(1);
  // A second spin started here would set the wheel back to its resting angle, so an angle that
  // still grows shows the first one running on.
  EXPECT_GT(wheel->Circle->transform.localEulerAngles.z, turned);
  Frames(100);
  EXPECT_TRUE(Shown("RewardPanel"));
  EXPECT_TRUE(Clickable("FreeSpin"));
  EXPECT_FALSE(Clickable("VideoSpin"));
  // All coins gained since the start must equal the one announced reward; a second payment would
  // make the two differ.
  EXPECT_EQ(TextOf("WinningAmountText"), "You Won " + std::to_string(User::Coins() - START_COINS) + " Coins");
}

}  // namespace
}  // namespace WheelTests
