// Tweens on the manual clock: durations, delays, easing, completion calls
// and their parameters, stopping, chains inside one long frame, and the end
// of a tween with its object.
#include <string>
#include <vector>

#include "engine/ScreenObject.h"
#include "engine/Tween.h"
#include "tests/unit/engine/EngineTest.h"

namespace EngineTests {
namespace {

using Engine::Axis;
using Engine::Ease;
using Engine::ScreenObject;
using Engine::Runtime;
using Engine::Tween;
using Engine::TweenOptions;
using Engine::Vec3;

// Completions made by Noting write into the inherited `calls`, so a test can compare which tweens
// finished, in what order and on which frame. They hold a pointer to the fixture and may run only
// while it lives.
class Tweens : public EngineTest {
 protected:
  // The runtime keeps the object and the caller gets a reference to it, which must not be used
  // once the object is destroyed. Without a parent, its local position is also its world position.
  ScreenObject& Make(const std::string& name, Vec3 at = {}) {
    ScreenObject* o = Runtime::Get().CreateObject(name);
    o->transform.localPosition = at;
    return *o;
  }

  // Options whose completion writes "<name>@<frame>" into `calls`.
  TweenOptions Noting(const std::string& name, float duration, float delay = 0, Ease ease = Ease::Linear) {
    TweenOptions o{.duration = duration, .delay = delay, .ease = ease};
    o.whenDone = [this, name] { calls.push_back(At(name)); };
    return o;
  }
};

// One second is 60 frames. After 15 of them the linear curve has covered a quarter of the way, x =
// 2.5, and the sine curve (1 - cos(45°)) / 2 = 0.14645 of it, x = 1.4645. The target's y is twice
// its x, so y must be twice x on the way as well.
TEST_F(Tweens, MovesOverItsDurationAlongItsCurveAndCompletesOnTheLastFrame) {
  struct Case {
    Ease ease;
    float quarter, half;  // x after 15 and 30 of 60 frames
  } cases[] = {{Ease::Linear, 2.5f, 5}, {Ease::InOutSine, 1.4644661f, 5}};
  for (const auto& c : cases) {
    // Both cases expect "done@60", so the second one needs the frame count to start again from 0.
    SetUp();
    ScreenObject& o = Make("Mover");
    Tween::MoveTo(o, Vec3{10, 20, 0}, Noting("done", 1, 0, c.ease));
    Frames(15);
    EXPECT_NEAR(o.transform.Position().x, c.quarter, 1e-4);
    EXPECT_NEAR(o.transform.Position().y, c.quarter * 2, 1e-4);
    Frames(15);
    EXPECT_NEAR(o.transform.Position().x, c.half, 1e-4);
    Frames(29);
    // This is frame 59, one short of the end, so a completion that comes a frame early fails here.
    EXPECT_TRUE(calls.empty());
    Frames(1);
    // Compared exactly, unlike the points on the way: the last frame must land on the target
    // itself, without a rounding error.
    EXPECT_EQ(o.transform.Position(), (Vec3{10, 20, 0}));
    EXPECT_EQ(calls, (std::vector<std::string>{"done@60"}));
    calls.clear();
  }
}

// The delay of 0.15 s takes 9 frames and the move 30, hence the completion on frame 39. The start
// is read when the delay ends: from y = 5, half of the move gives 7.5, where a start remembered
// from the call would give 5.
TEST_F(Tweens, WaitsItsDelayAndStartsFromWhereTheObjectIsThen) {
  ScreenObject& o = Make("Mover", {0, 0, 0});
  Tween::MoveTo(o, Vec3{0, 10, 0}, Noting("done", 0.5f, 0.15f));
  Frames(6);
  EXPECT_EQ(o.transform.Position().y, 0);
  // Moved by someone else during the delay: the tween starts from there.
  o.transform.localPosition.y = 5;
  Frames(3);
  EXPECT_NEAR(o.transform.Position().y, 5, 1e-4);
  Frames(15);
  EXPECT_NEAR(o.transform.Position().y, 7.5f, 1e-4);
  Frames(15);
  EXPECT_EQ(o.transform.Position().y, 10);
  EXPECT_EQ(calls, (std::vector<std::string>{"done@39"}));
}

// The child's x is changed in the middle of a tween on y. A tween that wrote the whole position
// each frame would put the old x back, and the 107 (parent 100 plus local 7) would be lost.
TEST_F(Tweens, ACoordinateTweenLeavesTheOtherCoordinatesFreeAndWorksInWorldSpace) {
  ScreenObject& parent = Make("Parent", {100, 0, 0});
  ScreenObject* child = Runtime::Get().CreateObject("Child", &parent.transform);
  Tween::MoveTo(*child, Axis::Y, -4, Noting("done", 0.25f));
  Frames(5);
  child->transform.localPosition.x = 7;
  Frames(10);
  EXPECT_EQ(child->transform.Position(), (Vec3{107, -4, 0}));
  // The target is the world origin, so under a parent at x = 100 the local x must become -100.
  // With no duration, a single frame is enough.
  Tween::MoveTo(*child, Vec3{0, 0, 0}, Noting("home", 0));
  Frames(1);
  EXPECT_EQ(child->transform.localPosition, (Vec3{-100, 0, 0}));
}

TEST_F(Tweens, CompletionRunsOnceAtTheEndWithWhatItCaptured) {
  ScreenObject& o = Make("Pawn");
  std::vector<int> got;
  TweenOptions options{.duration = 0};
  options.whenDone = [&got, square = 17] { got.push_back(square); };
  Tween::Wait(o, options);
  // Even a wait of no length does not complete inside the call that makes it, but in a later
  // frame. The three frames then show that it completes only once.
  EXPECT_TRUE(got.empty());
  Frames(3);
  EXPECT_EQ(got, std::vector<int>{17});
  EXPECT_EQ(o.transform.Position(), (Vec3{}));
}

// The tween is made inside frame 1 and lasts 6 frames over 6 units, one unit a frame. After frame
// 4 it has advanced three times, so x is 3; had frame 1 counted, it would be 4.
TEST_F(Tweens, MadeDuringAFrameItFirstAdvancesInTheNextOne) {
  ScreenObject& o = Make("Mover");
  auto* host = Runtime::Get().CreateObject("Host")->Add<Recorder>(calls, "Host");
  host->onFrame = [&] {
    if (Engine::Time::frameNumber == 1) Tween::MoveTo(o, Vec3{6, 0, 0}, TweenOptions{.duration = 0.1f});
  };
  Frames(1);
  EXPECT_EQ(o.transform.Position().x, 0);
  Frames(3);
  EXPECT_NEAR(o.transform.Position().x, 3, 1e-4);
}

// Five steps of 0.05 s fill one frame of 0.25 s exactly. Each completion starts the next step,
// which must receive the time left over in the same frame, or the walk would need a frame per
// step.
TEST_F(Tweens, AChainOfShortTweensFinishesInsideOneLongFrame) {
  ScreenObject& o = Make("Walker");
  std::vector<float> stops;
  std::function<void(int)> walk = [&](int square) {
    if (square == 5) {
      Tween::Wait(o, Noting("end", 0));
      return;
    }
    TweenOptions step{.duration = 0.05f, .ease = Ease::InOutSine};
    step.whenDone = [&, square] {
      // Read inside the completion, so it shows that a step stands on its target before its
      // completion runs.
      stops.push_back(o.transform.Position().x);
      walk(square + 1);
    };
    Tween::MoveTo(o, Vec3{static_cast<float>(square + 1), 0, 0}, step);
  };
  walk(0);
  Frames(1, 0.25);
  EXPECT_EQ(stops, (std::vector<float>{1, 2, 3, 4, 5}));
  EXPECT_EQ(calls, (std::vector<std::string>{"end@1"}));

  // The leftover carries on: three steps of 0.1 s in 0.25 s end halfway
  // through the third.
  calls.clear();
  // From x = 5 the first two steps use 0.2 s and reach 7, and the remaining 0.05 s is half of the
  // third, hence 7.5. The other half takes three frames of 1/60 s, so it completes on frame 5.
  Tween::MoveTo(o, Vec3{6, 0, 0}, TweenOptions{.duration = 0.1f, .whenDone = [&] {
    Tween::MoveTo(o, Vec3{7, 0, 0}, TweenOptions{.duration = 0.1f, .whenDone = [&] {
      Tween::MoveTo(o, Vec3{8, 0, 0}, Noting("third", 0.1f));
    }});
  }});
  Frames(1, 0.25);
  EXPECT_NEAR(o.transform.Position().x, 7.5f, 1e-4);
  EXPECT_TRUE(calls.empty());
  Frames(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"third@5"}));
}

// The stopper completes on frame 30, when `a` is halfway at x = 5 and the delay of `b` is just
// over, so `b` never moves. The tween made right after StopAll must survive it and ends 15 frames
// later, on frame 45.
TEST_F(Tweens, StopAllEndsEveryTweenWhereItIsButNotTheOnesMadeAfterIt) {
  ScreenObject& a = Make("A");
  ScreenObject& b = Make("B");
  ScreenObject& c = Make("C");
  Tween::MoveTo(a, Vec3{10, 0, 0}, Noting("a", 1));
  Tween::MoveTo(b, Axis::Y, 10, Noting("b", 1, 0.5f));
  // Stopping from inside a completion, then starting a new tween there.
  TweenOptions stopper{.duration = 0.5f};
  stopper.whenDone = [&] {
    Tween::StopAll();
    Tween::MoveTo(c, Axis::Y, 4, Noting("after", 0.25f));
  };
  Tween::MoveTo(c, Vec3{4, 0, 0}, stopper);
  Frames(30);
  EXPECT_NEAR(a.transform.Position().x, 5, 1e-4);
  // Long enough to carry `a` past its full second, so x = 5 shows that it was stopped and not
  // merely slow.
  Frames(60);
  EXPECT_NEAR(a.transform.Position().x, 5, 1e-4);
  EXPECT_EQ(b.transform.Position().y, 0);
  EXPECT_EQ(c.transform.Position(), (Vec3{4, 4, 0}));
  EXPECT_EQ(calls, (std::vector<std::string>{"after@45"}));
}

// Destroying one object on frame 10 must drop its tween without calling the completion, and must
// not disturb the other tween, which still ends on frame 30.
TEST_F(Tweens, EndsWithItsObjectWithoutItsCompletion) {
  ScreenObject& doomed = Make("Doomed");
  ScreenObject& other = Make("Other");
  Tween::MoveTo(doomed, Vec3{10, 0, 0}, Noting("doomed", 0.5f));
  Tween::MoveTo(other, Vec3{10, 0, 0}, Noting("other", 0.5f));
  Frames(10);
  Runtime::Get().Destroy(&doomed);
  Frames(30);
  EXPECT_EQ(calls, (std::vector<std::string>{"other@30"}));
  // A screen load takes every tween of the old screen with it.
  Runtime::Get().RegisterScreen("Next", [] {});
  Tween::MoveTo(other, Vec3{0, 0, 0}, Noting("gone", 0.5f));
  Runtime::Get().LoadScreenNow("Next");
  // Twice the half second the tween needed, so an unchanged `calls` means that its completion is
  // gone and not just late.
  Frames(60);
  EXPECT_EQ(calls, (std::vector<std::string>{"other@30"}));
}

}  // namespace
}  // namespace EngineTests
