// The loading bar on the manual clock: empty through its delay,
// then filling evenly to full and no further; hiding it ends the fill and
// its pending wait, and showing it again starts over.
#include <gtest/gtest.h>

#include <cmath>

#include "app/splash/LoadingController.h"
#include "engine/Runtime.h"
#include "engine/ScreenObject.h"
#include "engine/Time.h"
#include "engine/ui/Graphic.h"

namespace {

using Engine::ScreenObject;
using Engine::Runtime;
using Engine::Time;

constexpr double FRAME = 1.0 / 60;
// One frame's worth of fill at the default speed is 1/120; this is far finer.
constexpr float TOLERANCE = 1e-4f;

class LoadingBarScreen : public ::testing::Test {
 protected:
  void SetUp() override { Runtime::Reset(); }
  void TearDown() override { Runtime::Reset(); }

  // A panel holding the bar, whose fill picture is a child of it.
  void Build(float delayTime = 1, float animationTime = 2) {
    Runtime& runtime = Runtime::Get();
    Engine::Construction construction;
    panel = runtime.CreateObject("Panel");
    bar = runtime.CreateObject("LoadingBar", &panel->transform);
    controller = bar->Add<LoadingController>();
    controller->delayTime = delayTime;
    controller->animationTime = animationTime;
    ScreenObject* fill = runtime.CreateObject("Fill", &bar->transform);
    image = fill->Add<Engine::Image>();
    image->fillMethod = Engine::Image::FillMethod::Horizontal;
    image->fillAmount = 0.7f;  // whatever the screen data left there
    controller->LoadingImage = image;
  }

  // Runs frames until `seconds` of game time have passed since the start.
  static void RunUntil(double seconds, double frame = FRAME) {
    while (Time::gameTime + 1e-9 < seconds) Runtime::Get().Frame(frame);
  }

  float Fill() const { return image->fillAmount; }

  ScreenObject* panel = nullptr;
  ScreenObject* bar = nullptr;
  LoadingController* controller = nullptr;
  Engine::Image* image = nullptr;
};

struct Timing {
  const char* name;
  float delayTime;
  float animationTime;

  friend void PrintTo(const Timing& c, std::ostream* os) { *os << c.name; }
};

class LoadingBarTiming : public LoadingBarScreen, public ::testing::WithParamInterface<Timing> {};

TEST_P(LoadingBarTiming, StaysEmptyThroughTheDelayThenFillsEvenlyToFull) {
  const Timing& c = GetParam();
  Build(c.delayTime, c.animationTime);
  EXPECT_EQ(Fill(), 0) << "not emptied when shown";
  const double delay = c.delayTime, length = c.animationTime;
  struct Sample {
    double at;
    float fill;
  } samples[] = {
      {delay / 2, 0},          {delay, 0},          {delay + length / 4, 0.25f}, {delay + length / 2, 0.5f},
      {delay + length * 3 / 4, 0.75f}, {delay + length, 1}, {delay + length + 1, 1},
  };
  for (const Sample& s : samples) {
    SCOPED_TRACE("at " + std::to_string(s.at) + " s");
    RunUntil(s.at);
    EXPECT_NEAR(Fill(), s.fill, TOLERANCE);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, LoadingBarTiming,
                         ::testing::Values(Timing{"Defaults", 1, 2}, Timing{"LongerFill", 0.5f, 4},
                                           Timing{"LongerDelay", 2.5f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadingBarScreen, NeverGoesBackNorBeyondFull) {
  Build();
  float previous = Fill();
  while (Time::gameTime < 10) {
    Runtime::Get().Frame(FRAME);
    ASSERT_GE(Fill(), previous) << "at " << Time::gameTime << " s";
    ASSERT_LE(Fill(), 1.0f) << "at " << Time::gameTime << " s";
    if (Time::gameTime + 1e-9 < 1.0) {
      ASSERT_EQ(Fill(), 0) << "at " << Time::gameTime << " s";
    }
    previous = Fill();
  }
  EXPECT_EQ(Fill(), 1.0f);
}

TEST_F(LoadingBarScreen, IsFullAtThreeSecondsNotAtTwoPointNineEight) {
  Build();
  RunUntil(2.98, 0.02);
  EXPECT_NEAR(Fill(), 0.99f, TOLERANCE);
  RunUntil(3.0, 0.02);
  EXPECT_NEAR(Fill(), 1.0f, TOLERANCE);
}

struct HideCase {
  const char* name;
  bool panel;  // hide the panel holding the bar rather than the bar

  friend void PrintTo(const HideCase& c, std::ostream* os) { *os << c.name; }
};

class LoadingBarHidden : public LoadingBarScreen, public ::testing::WithParamInterface<HideCase> {
 protected:
  ScreenObject* Hidden() const { return GetParam().panel ? panel : bar; }
};

TEST_P(LoadingBarHidden, DuringItsDelayWaitsTheFullDelayAgainWhenShown) {
  Build();
  RunUntil(0.5);
  Hidden()->SetActive(false);
  RunUntil(0.8);
  Hidden()->SetActive(true);
  EXPECT_EQ(Fill(), 0);
  // The first delay would have ended at 1 s; the new one ends at 1.8 s.
  RunUntil(1.5);
  EXPECT_EQ(Fill(), 0);
  RunUntil(1.8);
  EXPECT_EQ(Fill(), 0);
  RunUntil(2.8);
  EXPECT_NEAR(Fill(), 0.5f, TOLERANCE);
  RunUntil(3.8);
  EXPECT_NEAR(Fill(), 1.0f, TOLERANCE);
}

TEST_P(LoadingBarHidden, MidFillStopsAndStartsOverWhenShown) {
  Build();
  RunUntil(2.0);
  ASSERT_NEAR(Fill(), 0.5f, TOLERANCE);
  Hidden()->SetActive(false);
  RunUntil(4.0);
  EXPECT_NEAR(Fill(), 0.5f, TOLERANCE);
  Hidden()->SetActive(true);
  EXPECT_EQ(Fill(), 0);
  RunUntil(5.0);
  EXPECT_EQ(Fill(), 0);
  RunUntil(6.0);
  EXPECT_NEAR(Fill(), 0.5f, TOLERANCE);
}

INSTANTIATE_TEST_SUITE_P(Table, LoadingBarHidden,
                         ::testing::Values(HideCase{"TheBar", false}, HideCase{"ItsPanel", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
