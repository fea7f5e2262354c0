// The spinner on the manual clock: it turns about z by
// 45 × speed degrees a second, clockwise on screen, and only while shown.
#include <gtest/gtest.h>

#include <cmath>

#include "app/ui/LoadingRotation.h"
#include "engine/Runtime.h"
#include "engine/ScreenObject.h"
#include "engine/ui/Canvas.h"

namespace {

using Engine::ScreenObject;
using Engine::Runtime;

constexpr double FRAME = 1.0 / 60;

// Each test has the Runtime reset before and after it. The spinner pointer is null until Build has
// run, so a test must call Build before Turn or Angle.
class LoadingSpinnerScreen : public ::testing::Test {
 protected:
  void SetUp() override { Runtime::Reset(); }
  void TearDown() override { Runtime::Reset(); }

  void Build(float speed = 10) {
    Engine::Construction construction;
    ScreenObject* canvas = Runtime::Get().CreateObject("Canvas");
    canvas->Add<Engine::Canvas>();
    spinner = Runtime::Get().CreateObject("Spinner", &canvas->transform);
    spinner->transform.size = {100, 100};
    spinner->Add<LoadingRotation>()->speed = speed;
  }

  float Angle() const { return spinner->transform.WorldRotationZ(); }

  // Runs frames and adds up how far the spinner turned, unwrapping each
  // frame's step so whole turns count.
  double Turn(int frames) {
    double total = 0;
    for (int i = 0; i < frames; ++i) {
      float before = Angle();
      Runtime::Get().Frame(FRAME);
      // The remainder brings each frame's step into -180..180, so a reading that goes from 1 to
      // 353.5 counts as -7.5 and not as 352.5. This holds while a frame turns less than half a
      // circle; speed 10 turns 7.5 degrees a frame.
      total += std::remainder(static_cast<double>(Angle()) - before, 360.0);
    }
    return total;
  }

  ScreenObject* spinner = nullptr;
};

struct SpeedCase {
  const char* name;
  float speed;
  double degreesPerSecond;  // counter-clockwise on screen

  friend void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }
};

class LoadingSpinnerSpeed : public LoadingSpinnerScreen, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(LoadingSpinnerSpeed, TurnsAboutZAtFortyFiveTimesItsSpeed) {
  const SpeedCase& c = GetParam();
  Build(c.speed);
  // Six frames are 0.1 s and 120 frames are 2 s: speed 10 gives -45 and then -900, two and a half
  // turns that a single angle reading could not show.
  EXPECT_NEAR(Turn(6), c.degreesPerSecond * 0.1, 1e-3);
  EXPECT_NEAR(Turn(120), c.degreesPerSecond * 2, 1e-2);
  EXPECT_EQ(spinner->transform.localEulerAngles.x, 0);
  EXPECT_EQ(spinner->transform.localEulerAngles.y, 0);
}

INSTANTIATE_TEST_SUITE_P(Table, LoadingSpinnerSpeed,
                         ::testing::Values(SpeedCase{"DefaultSpeed", 10, -450}, SpeedCase{"SpeedOne", 1, -45},
                                           SpeedCase{"SpeedZero", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadingSpinnerScreen, TurnsClockwiseOnScreenByDefault) {
  Build();
  Runtime::Get().Frame(FRAME);
  // The screen placement's rotation counts counter-clockwise.
  EXPECT_NEAR(Engine::PlaceOnScreen(spinner->transform).rotation, -7.5f, 1e-4f);
}

TEST_F(LoadingSpinnerScreen, StopsWhileHiddenAndTurnsAgainWhenShown) {
  Build();
  // Half a second of turning comes first, so the spinner is hidden in mid-turn and not at its
  // starting angle.
  Turn(30);
  spinner->SetActive(false);
  float hiddenAt = Angle();
  EXPECT_EQ(Turn(120), 0);
  EXPECT_EQ(Angle(), hiddenAt);
  spinner->SetActive(true);
  // One second's worth of turning: the two hidden seconds are not made up afterwards, which would
  // give -1350.
  EXPECT_NEAR(Turn(60), -450, 1e-2);
}

}  // namespace
