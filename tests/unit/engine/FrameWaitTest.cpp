// When nothing moves, the real-clock frame loop waits for input instead of
// drawing the same screen again: how long it waits after a frame, what the
// screen's objects say is due, and the digest that tells a changed screen
// from the one shown last.
#include "engine/FrameWait.h"

#include <functional>

#include "engine/ScreenObject.h"
#include "engine/Toast.h"
#include "engine/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DrawList.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "tests/unit/engine/EngineTest.h"

namespace EngineTests {
namespace {

using Engine::FrameDemand;
using Engine::FramePacing;
using Engine::FrameWait;
using Engine::LoopState;
using Engine::Runtime;

// One row of the table: the state of the loop after a frame and the seconds it should wait. The
// name also becomes part of the test's name, so it must be unique and made of letters and digits.
struct WaitCase {
  const char* name;
  LoopState state;
  double wait;

  // googletest finds this by argument lookup and prints the name in place of the struct's raw
  // bytes.
  friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }
};

// A state in which the count of quiet frames has been reached, so the demand and the hook decide
// the wait. The two clocks stand at different values, 10 and 20, so a due time measured against
// the wrong one gives a wrong wait.
LoopState Quiet(FrameDemand demand = {}, bool polled = false) {
  return {.demand = demand, .gameTime = 10, .realTime = 20, .quietFrames = FramePacing::QUIET_FRAMES, .polled = polled};
}

class EngineFrameWaitTable : public ::testing::TestWithParam<WaitCase> {};

TEST_P(EngineFrameWaitTable, WaitsOnlyWhileNothingIsDue) {
  EXPECT_NEAR(FrameWait(GetParam().state), GetParam().wait, 1e-9);
}

// The call is 0.05 s of game time away. At a quarter of the speed that takes 0.2 s of real time,
// at double speed 0.025 s, and at scale 0 it never comes, so the division by the scale must be
// avoided.
LoopState Scaled(float scale) {
  LoopState s = Quiet({.gameDue = 10.05});
  s.timeScale = scale;
  return s;
}

// Due times are points on a clock, not durations: with both set, 10.12 - 10 is 0.12 s and 20.08 -
// 20 is 0.08 s, so the wait is 0.08. A call 0.01 s away is closer than a frame of a sixtieth and
// gives no wait.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineFrameWaitTable,
    ::testing::Values(
        WaitCase{"NothingDueWaitsTheLongest", Quiet(), FramePacing::LONGEST_WAIT},
        WaitCase{"APolledHookIsLookedAtOften", Quiet({}, true), FramePacing::POLL_SECONDS},
        WaitCase{"WaitsUntilTheNextTimedCall", Quiet({.gameDue = 10.1}), 0.1},
        WaitCase{"WaitsUntilTheNextRealTimeWait", Quiet({.realDue = 20.15}), 0.15},
        WaitCase{"TheEarlierOfBoth", Quiet({.gameDue = 10.12, .realDue = 20.08}), 0.08},
        WaitCase{"ACallDueWithinAFrameNeedsNoWait", Quiet({.gameDue = 10.01}), 0},
        WaitCase{"ACallOverdueNeedsNoWait", Quiet({.gameDue = 9}), 0},
        WaitCase{"SomethingEveryFrameNeedsNoWait", Quiet({.everyFrame = true, .gameDue = 11}), 0},
        WaitCase{"AFrameThatChangedTheScreenIsFollowedAtOnce",
                 LoopState{.demand = {.gameDue = 11}, .gameTime = 10, .quietFrames = 1}, 0},
        WaitCase{"SlowGameTimeStretchesTheWait", Scaled(0.25f), 0.2},
        WaitCase{"FastGameTimeShortensIt", Scaled(2), 0.025},
        WaitCase{"StoppedGameTimeBringsNothingDue", Scaled(0), FramePacing::LONGEST_WAIT}),
    [](const auto& info) { return std::string(info.param.name); });

// The loop's decision from what the live objects of a screen say, on the
// manual clock.
class EngineFrameDemand : public EngineTest {
 protected:
  // Reads the runtime as it stands and moves no clock, so it can be asked repeatedly between
  // frames. The quiet frames are set as already reached, which leaves the answer to the live
  // objects and hooks.
  static double Wait() {
    LoopState s{.demand = Runtime::Get().Demand(),
                .gameTime = Engine::Time::gameTime,
                .realTime = Engine::Time::realTime,
                .timeScale = Engine::Time::scale,
                .quietFrames = FramePacing::QUIET_FRAMES,
                .polled = Runtime::Get().HasPolledFrameHooks()};
    return FrameWait(s);
  }

  // The recorder serves here as a plain component to hang timers, tweens and routines on; what it
  // writes into `calls` is not read in these tests.
  Recorder* Make(const std::string& name) {
    Engine::Construction construction;
    return Runtime::Get().CreateObject(name)->Add<Recorder>(calls, name);
  }
};

TEST_F(EngineFrameDemand, NothingDueWaitsUntilTheNextRepeatingCall) {
  Recorder* r = Make("Timer");
  int fired = 0;
  // The first call comes after 0.3 s and the later ones 0.15 s apart.
  int soon = r->CallRepeating([&] { ++fired; }, 0.3f, 0.15f);
  EXPECT_EQ(Wait(), 0) << "a start-up call to make";
  // Twelve frames are 0.2 s, so 0.1 s is left; six more bring the first call, and the wait then
  // starts again from the interval of 0.15 s.
  Frames(12);
  EXPECT_NEAR(Wait(), 0.3 - 12 * FRAME, 1e-6);
  Frames(6);
  EXPECT_EQ(fired, 1);
  EXPECT_NEAR(Wait(), 0.15, 1e-6);
  Frames(3);
  EXPECT_NEAR(Wait(), 0.1, 1e-6);
  r->CallRepeating([] {}, 1.0f, 1.0f);
  // The nearer call has to go first, or its 0.1 s would still decide the wait and hide the limit
  // on the call a second away.
  r->CancelCall(soon);
  EXPECT_DOUBLE_EQ(Wait(), FramePacing::LONGEST_WAIT) << "a call far off waits the longest, no more";
  r->CancelCalls();
  Frames(1);
  EXPECT_DOUBLE_EQ(Wait(), FramePacing::LONGEST_WAIT);
}

// The delay and the motion end after 0.75 s, or 45 frames: 20 frames (0.33 s) are past the delay
// of 0.25 s, and 50 frames (0.83 s) are past the end. Even the delay asks for frames without a
// wait, not for a due time.
TEST_F(EngineFrameDemand, ATweenRunningMeansNoWait) {
  Recorder* r = Make("Mover");
  Engine::Tween::MoveTo(r->object(), Engine::Vec3{5, 0, 0}, {.duration = 0.5f, .delay = 0.25f});
  EXPECT_EQ(Wait(), 0) << "a tween waiting its delay";
  Frames(20);
  EXPECT_EQ(Wait(), 0) << "a tween on its way";
  Frames(30);
  EXPECT_DOUBLE_EQ(Wait(), FramePacing::LONGEST_WAIT) << "a tween at its end";
}

// Counts one step after the real-time wait and one in each of three frames, 4 in all. The counter
// is held by reference, so it must outlive the routine.
Engine::Routine Blink(int& steps) {
  co_await Engine::WaitRealSeconds(0.15f);
  ++steps;
  for (int i = 0; i < 3; ++i) {
    co_await Engine::NextFrame();
    ++steps;
  }
}

TEST_F(EngineFrameDemand, RoutinesAreDueWhenTheirWaitsEnd) {
  Recorder* r = Make("Blinker");
  // Gets the component's start-up call out of the way, which would otherwise make the wait 0
  // whatever the routine does.
  Frames(1);
  int steps = 0;
  r->StartRoutine(Blink(steps));
  EXPECT_NEAR(Wait(), 0.15, 1e-6);
  // Nine frames are the 0.15 s of the wait. The routine then stands at its first NextFrame, which
  // is due at once and has no time to sleep toward.
  Frames(9);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(Wait(), 0) << "a routine waiting for the next frame";
  Frames(3);
  EXPECT_EQ(steps, 4);
  EXPECT_DOUBLE_EQ(Wait(), FramePacing::LONGEST_WAIT);
}

TEST_F(EngineFrameDemand, AToastIsDueToHideAndAFocusedFieldToBlink) {
  Engine::Toast::Show("Saved");
  Frames(1);
  EXPECT_DOUBLE_EQ(Wait(), FramePacing::LONGEST_WAIT) << "the toast hides in two seconds";
  // With the frame above this makes 111, or 1.85 s, so 0.15 s of the toast's two seconds is left;
  // ten more frames pass its end.
  Frames(110);
  EXPECT_NEAR(Wait(), 2 - 111 * FRAME, 1e-6);
  Frames(10);
  EXPECT_FALSE(Runtime::Get().Find("Toast")->IsActiveSelf());

  Engine::InputField* field = nullptr;
  {
    // The guard's block closes before the next frame runs, with the field's text component already
    // assigned.
    Engine::Construction construction;
    Engine::ScreenObject* o = Runtime::Get().CreateObject("Field");
    field = o->Add<Engine::InputField>();
    field->textComponent = o->Add<Engine::Text>();
  }
  Frames(1);
  EXPECT_DOUBLE_EQ(Wait(), FramePacing::LONGEST_WAIT) << "an unfocused field";
  field->Focus();
  // 21 frames are 0.35 s, which leaves 0.15 s until the caret changes.
  Frames(21);
  EXPECT_NEAR(Wait(), 0.5 - 21 * FRAME, 1e-5) << "the caret blinks at half a second";
}

// A hook whose work wakes the loop (the network's) lets it sleep as long as
// the screen allows, and still runs in every frame; any other hook is polled.
TEST_F(EngineFrameDemand, AFrameHookIsPolledUnlessItsWorkWakesTheLoop) {
  int polledRuns = 0, wokenRuns = 0;
  int polled = Runtime::Get().AddFrameHook([&] { ++polledRuns; });
  // The last argument marks the hook as one whose work wakes the loop; the hook above leaves it
  // out and is polled.
  int woken = Runtime::Get().AddFrameHook([&] { ++wokenRuns; }, true);
  EXPECT_DOUBLE_EQ(Wait(), FramePacing::POLL_SECONDS) << "one polled hook among them";
  Frames(3);
  // Both hooks have run three times by now; the two frames below reach the woken one alone, which
  // gives 3 and 5.
  Runtime::Get().RemoveFrameHook(polled);
  EXPECT_DOUBLE_EQ(Wait(), FramePacing::LONGEST_WAIT) << "only a woken hook";
  Frames(2);
  EXPECT_EQ(polledRuns, 3);
  EXPECT_EQ(wokenRuns, 5);
  // The hooks refer to counters local to this test, so neither may stay registered after it.
  Runtime::Get().RemoveFrameHook(woken);
  EXPECT_DOUBLE_EQ(Wait(), FramePacing::LONGEST_WAIT);
}

// Each change a frame can make to how the screen looks changes the digest;
// drawing the same screen again does not.
TEST_F(EngineFrameDemand, TheDigestChangesWithWhatIsDrawn) {
  Engine::Image* image = nullptr;
  Engine::Text* text = nullptr;
  Engine::ScreenObject* hidden = nullptr;
  {
    Engine::Construction construction;
    Engine::ScreenObject* canvas = Runtime::Get().CreateObject("Canvas");
    canvas->Add<Engine::Canvas>();
    Engine::ScreenObject* a = Runtime::Get().CreateObject("Picture", &canvas->transform);
    a->transform.size = {100, 100};
    image = a->Add<Engine::Image>();
    Engine::ScreenObject* b = Runtime::Get().CreateObject("Label", &canvas->transform);
    b->transform.size = {200, 40};
    text = b->Add<Engine::Text>();
    text->text = "Ann";
    hidden = Runtime::Get().CreateObject("Hidden", &canvas->transform);
    hidden->Add<Engine::Image>();
    hidden->SetActive(false);
  }
  const Engine::Color background = Engine::Color::Hex(0x1B1036);
  // Collects the draw list afresh on each call, so a change made to an object since the last call
  // is seen.
  auto digest = [&] { return Engine::Fingerprint(Engine::CollectDrawList(), background); };
  // The changes pile up and each digest is compared with the one just before it, so every entry
  // must alter the picture left by the entries above it.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"moved", [&] { image->transform().localPosition.x += 2; }},
      {"turned", [&] { image->transform().localEulerAngles.z = 30; }},
      {"resized", [&] { image->transform().size.y = 90; }},
      {"tinted", [&] { image->color.a = 0.5f; }},
      {"another picture", [&] { image->sprite.name = "logo"; }},
      {"filled less", [&] { image->fillAmount = 0.4f; }},
      {"rounded", [&] { image->cornerRadius = 8; }},
      {"new text", [&] { text->text = "Bea"; }},
      {"bolder", [&] { text->bold = true; }},
      {"shown", [&] { hidden->SetActive(true); }},
  };
  std::uint64_t before = digest();
  EXPECT_EQ(digest(), before) << "the same screen twice";
  // This has to come before the picture is turned, as the rounding to whole pixels is expected of
  // an upright one.
  image->transform().localPosition.x += 0.25f;
  EXPECT_EQ(digest(), before) << "an upright picture is drawn at whole pixels";
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    change();
    std::uint64_t after = digest();
    EXPECT_NE(after, before);
    before = after;
  }
  // The draw list is the same as in the last digest, so the difference can come from the
  // background alone.
  EXPECT_NE(Engine::Fingerprint(Engine::CollectDrawList(), Engine::Color::White()), before) << "another background";
}

}  // namespace
}  // namespace EngineTests
