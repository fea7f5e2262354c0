// Timed routines on the manual clock: when each step runs, how the three
// waits count time, child routines, and the ways a routine ends early.
#include <cmath>

#include "engine/Routine.h"
#include "engine/ScreenObject.h"
#include "tests/unit/engine/EngineTest.h"

namespace EngineTests {
namespace {

using Engine::Component;
using Engine::ScreenObject;
using Engine::NextFrame;
using Engine::Routine;
using Engine::Runtime;
using Engine::Time;
using Engine::WaitGameSeconds;
using Engine::WaitRealSeconds;
using Log = std::vector<std::string>;

// At adds the current frame number, as in "first step@0". The log is held by reference across the
// wait, so it must outlive the routine.
Routine TwoSteps(Log& log) {
  log.push_back(At("first step"));
  co_await NextFrame();
  log.push_back(At("second step"));
}

// Marks every frame until stopped.
Routine Ticker(Log& log, std::string name) {
  for (;;) {
    // name is a parameter by value, so the routine keeps its own copy. A reference to the
    // temporary string built from a literal would dangle after the first wait.
    log.push_back(At(name));
    co_await NextFrame();
  }
}

// Sets done just after the chosen wait is over. done is a reference, so the caller's variable has
// to live as long as the routine can still resume.
Routine Wait(bool realtime, float seconds, bool& done) {
  if (realtime) co_await WaitRealSeconds(seconds);
  else co_await WaitGameSeconds(seconds);
  done = true;
}

class EngineRoutines : public EngineTest {
 protected:
  Component* NewHost(const std::string& name = "Host", Engine::Transform* parent = nullptr) {
    return Runtime::Get().CreateObject(name, parent)->Add<Component>();
  }
};

// StartRoutine runs the routine up to its first wait before it returns, which puts the first step
// between "before" and "after". The rest needs a frame.
TEST_F(EngineRoutines, FirstStepRunsInsideTheCallThatStartsIt) {
  Component* host = NewHost();
  calls.push_back("before");
  host->StartRoutine(TwoSteps(calls));
  calls.push_back("after");
  EXPECT_EQ(calls, (Log{"before", "first step@0", "after"}));
  Frames(1);
  EXPECT_EQ(calls, (Log{"before", "first step@0", "after", "second step@1"}));
}

// A routine started during a frame does not get its second step in that same frame. Frame 2 also
// shows the order: the component's OnFrame comes before the waiting routine resumes.
TEST_F(EngineRoutines, FirstStepRunsInsideTheUpdateThatStartsIt) {
  auto* host = Runtime::Get().CreateObject("Host")->Add<Recorder>(calls, "Host");
  host->onFrame = [&] {
    if (Time::frameNumber != 1) return;
    calls.push_back("a frame starts it");
    host->StartRoutine(TwoSteps(calls));
    calls.push_back("the frame goes on");
  };
  // Drops anything logged while the component was being set up, so the expected list begins with
  // the first frame.
  calls.clear();
  Frames(2);
  EXPECT_EQ(calls, (Log{"Host.OnStartUp", "Host.OnFrame", "a frame starts it", "first step@1", "the frame goes on", "Host.OnFrame",
                        "second step@2"}));
}

// One wait under a given time scale and frame length. resumesAt is in real seconds for both kinds
// of wait, so the test can turn it into a number of frames.
struct WaitCase {
  const char* name;
  bool realtime;
  float seconds;
  float scale;
  double frame;      // real seconds per frame
  double resumesAt;  // real seconds

  friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }
};

class EngineWaits : public EngineRoutines, public ::testing::WithParamInterface<WaitCase> {};

// The routine resumes on the frame that reaches its time, not one frame
// before it (for example at 3.0 s, not at 2.98 s).
TEST_P(EngineWaits, ResumeOnTheFrameThatReachesTheirTime) {
  const WaitCase& c = GetParam();
  Time::scale = c.scale;
  bool done = false;
  NewHost()->StartRoutine(Wait(c.realtime, c.seconds, done));
  // Rounded rather than truncated: a quotient such as 3.0 / 0.02 may come out just below 150, and
  // truncating would lose a frame. The test then runs 149 frames, expects no resumption, and runs
  // one more.
  long frames = std::lround(c.resumesAt / c.frame);
  Frames(static_cast<int>(frames - 1), c.frame);
  EXPECT_FALSE(done) << "resumed by " << Time::realTime << " s of real time";
  Frames(1, c.frame);
  EXPECT_TRUE(done) << "not resumed at " << Time::realTime << " s of real time";
}

// Game waits stretch with the scale: 1.5 game seconds at scale 0.5 take 3 real seconds, or 150
// frames of 0.02 s. Real waits ignore it. With 0.5 s frames a game wait of 3 s needs 12 frames,
// each adding 0.25 s of game time, while the real wait of 3 s needs 6.
INSTANTIATE_TEST_SUITE_P(
    Table, EngineWaits,
    ::testing::Values(WaitCase{"GameTime", false, 3, 1, 0.02, 3.0},
                      WaitCase{"GameTimeAtSixtyFramesASecond", false, 3, 1, FRAME, 3.0},
                      WaitCase{"GameTimeAtHalfSpeed", false, 1.5f, 0.5f, 0.02, 3.0},
                      WaitCase{"GameTimeAtHalfSpeedTakesTwiceAsLong", false, 3, 0.5f, 0.02, 6.0},
                      WaitCase{"GameTimeAtDoubleSpeed", false, 6, 2, 0.02, 3.0},
                      WaitCase{"GameTimeAtDoubleSpeedTakesHalfAsLong", false, 3, 2, 0.02, 1.5},
                      // A frame longer than Runtime::MAX_DELTA adds only that much game time.
                      WaitCase{"GameTimeWithOverlongFrames", false, 3, 1, 0.5, 6.0},
                      WaitCase{"RealTime", true, 3, 1, 0.02, 3.0},
                      WaitCase{"RealTimeAtHalfSpeed", true, 3, 0.5f, 0.02, 3.0},
                      WaitCase{"RealTimeAtDoubleSpeed", true, 3, 2, 0.02, 3.0},
                      WaitCase{"RealTimeAtDoubleSpeedSixtyFramesASecond", true, 3, 2, FRAME, 3.0},
                      WaitCase{"RealTimeWithOverlongFrames", true, 3, 1, 0.5, 3.0}),
    [](const auto& info) { return std::string(info.param.name); });

// At scale 0 the game clock stands still, so a game wait cannot end however many frames pass. The
// real wait on the same component ends as usual.
TEST_F(EngineRoutines, AStoppedClockStillCountsRealTime) {
  Time::scale = 0;
  bool game = false, real = false;
  Component* host = NewHost();
  host->StartRoutine(Wait(false, 1, game));
  host->StartRoutine(Wait(true, 1, real));
  Frames(120);
  EXPECT_FALSE(game);
  EXPECT_TRUE(real);
}

// Three waits make four steps: "end" follows the third wait in the frame that resumes it.
Routine FrameByFrame(Log& log) {
  for (int i = 0; i < 3; ++i) {
    log.push_back(At("step"));
    co_await NextFrame();
  }
  log.push_back(At("end"));
}

TEST_F(EngineRoutines, NextFrameResumesOnEachFollowingFrame) {
  // Starting at frame 5 shows that waits count from where the routine starts and not from frame 0.
  Frames(5);
  NewHost()->StartRoutine(FrameByFrame(calls));
  Frames(5);
  EXPECT_EQ(calls, (Log{"step@5", "step@6", "step@7", "end@8"}));
}

Routine Grandchild(Log& log) {
  log.push_back(At("grandchild waits"));
  co_await NextFrame();
  log.push_back(At("grandchild ends"));
}

Routine Child(Log& log) {
  log.push_back(At("child waits 1 s"));
  co_await WaitGameSeconds(1);
  log.push_back(At("child awaits grandchild"));
  // Awaiting a routine runs its first step at once, in the same frame, and holds this one until it
  // has finished.
  co_await Grandchild(log);
  log.push_back(At("child ends"));
}

Routine Parent(Log& log) {
  log.push_back(At("parent awaits child"));
  co_await Child(log);
  log.push_back(At("parent goes on"));
  co_await NextFrame();
  log.push_back(At("parent ends"));
}

Routine Instant(Log& log) {
  log.push_back(At("instant child"));
  // The co_return is what makes this function a coroutine; with no co_ keyword in the body it
  // would be a plain function that returns no Routine.
  co_return;
}

Routine ParentOfInstant(Log& log) {
  co_await Instant(log);
  log.push_back(At("parent goes on"));
}

// At 0.02 s a frame the parent and child both take their first step at frame 0. The grandchild's
// single wait moves the end of all three levels to frame 51, and the parent's own last wait adds
// one more.
TEST_F(EngineRoutines, AwaitingAChildRunsItToItsEndFirst) {
  NewHost()->StartRoutine(Parent(calls));
  Frames(60, 0.02);
  // The child's wait ends at 1 s (frame 50); each finished routine hands
  // control back to the one awaiting it within the same frame.
  EXPECT_EQ(calls, (Log{"parent awaits child@0", "child waits 1 s@0", "child awaits grandchild@50",
                        "grandchild waits@50", "grandchild ends@51", "child ends@51", "parent goes on@51",
                        "parent ends@52"}));
}

// No frame is run at all: a child that never waits returns control to its parent while
// StartRoutine is still running.
TEST_F(EngineRoutines, AChildThatEndsInItsFirstStepDoesNotHoldUpItsParent) {
  NewHost()->StartRoutine(ParentOfInstant(calls));
  EXPECT_EQ(calls, (Log{"instant child@0", "parent goes on@0"}));
}

TEST_F(EngineRoutines, StopRoutineEndsOnlyThatRoutine) {
  Component* host = NewHost();
  int first = host->StartRoutine(Ticker(calls, "first"));
  host->StartRoutine(Ticker(calls, "second"));
  // One frame with both routines alive shows that they step in starting order; the two frames
  // after the stop must bring lines from the second alone.
  Frames(1);
  host->StopRoutine(first);
  Frames(2);
  EXPECT_EQ(calls, (Log{"first@0", "second@0", "first@1", "second@1", "second@2", "second@3"}));
}

TEST_F(EngineRoutines, StopRoutinesEndsEveryRoutineOfThatComponentOnly) {
  Component* host = NewHost("Host");
  Component* other = NewHost("Other");
  host->StartRoutine(Ticker(calls, "a"));
  host->StartRoutine(Ticker(calls, "b"));
  other->StartRoutine(Ticker(calls, "other"));
  // The first steps have already run, so each name appears once at frame 0. The routine on the
  // other component has to go on.
  host->StopRoutines();
  Frames(2);
  EXPECT_EQ(calls, (Log{"a@0", "b@0", "other@0", "other@1", "other@2"}));
}

TEST_F(EngineRoutines, StoppingAParentEndsTheChildItAwaits) {
  Component* host = NewHost();
  int id = host->StartRoutine(Parent(calls));
  // 0.2 s, in the middle of the child's wait of 1 s. The 100 frames after the stop go past its
  // end, so a child left alive would log its next step.
  Frames(10, 0.02);
  host->StopRoutine(id);
  Frames(100, 0.02);
  EXPECT_EQ(calls, (Log{"parent awaits child@0", "child waits 1 s@0"}));
}

// self is a reference because the id does not exist yet when the routine is built. The first step
// still sees the initial 0; by the second step the caller has stored the id.
Routine StopsItselfById(Component& host, const int& self, Log& log) {
  log.push_back(At("step 1"));
  co_await NextFrame();
  log.push_back(At("step 2 stops itself"));
  // The routine is still running when it is stopped. It goes on to the next co_await and must not
  // be resumed from there.
  host.StopRoutine(self);
  co_await NextFrame();
  log.push_back(At("step 3"));
}

Routine StopsAllItsSiblings(Component& host, Log& log) {
  log.push_back(At("step 1"));
  co_await NextFrame();
  log.push_back(At("step 2 stops all"));
  // Called while the component's routines are being stepped, so this also has to end siblings
  // whose turn in this frame has not come yet.
  host.StopRoutines();
  co_await NextFrame();
  log.push_back(At("step 3"));
}

TEST_F(EngineRoutines, ARoutineCanStopItselfById) {
  Component* host = NewHost();
  // Declared in the test so that it stays alive while the routine holds a reference to it. It is
  // assigned when StartRoutine returns, after the first step.
  int self = 0;
  self = host->StartRoutine(StopsItselfById(*host, self, calls));
  host->StartRoutine(Ticker(calls, "sibling"));
  Frames(4);
  EXPECT_EQ(calls, (Log{"step 1@0", "sibling@0", "step 2 stops itself@1", "sibling@1", "sibling@2", "sibling@3",
                        "sibling@4"}));
}

TEST_F(EngineRoutines, ARoutineCanStopItselfWithAllTheOthers) {
  Component* host = NewHost();
  host->StartRoutine(StopsAllItsSiblings(*host, calls));
  // Started later, so it would step after the stopper in the same pass.
  host->StartRoutine(Ticker(calls, "sibling"));
  Frames(4);
  EXPECT_EQ(calls, (Log{"step 1@0", "sibling@0", "step 2 stops all@1"}));
}

// Which object is switched off: the host, or the panel above it in the hierarchy.
struct DeactivationCase {
  const char* name;
  bool parent;  // deactivate the host's parent rather than the host itself

  friend void PrintTo(const DeactivationCase& c, std::ostream* os) { *os << c.name; }
};

class EngineRoutineDeactivation : public EngineRoutines, public ::testing::WithParamInterface<DeactivationCase> {};

// Switching an object off ends its routines instead of pausing them. After two frames the ticker
// has logged frames 0, 1 and 2; switching back on must add nothing, and the half-second wait must
// not finish either.
TEST_P(EngineRoutineDeactivation, EndsTheRoutinesForGood) {
  ScreenObject* panel = Runtime::Get().CreateObject("Panel");
  Component* host = NewHost("Host", &panel->transform);
  ScreenObject* target = GetParam().parent ? panel : &host->object();
  bool waited = false;
  host->StartRoutine(Ticker(calls, "tick"));
  host->StartRoutine(Wait(false, 0.5f, waited));
  Frames(2);
  target->SetActive(false);
  // Long enough for the 0.5 s wait to run out, both while the object is off and again after it is
  // back on.
  Frames(60);
  target->SetActive(true);
  Frames(60);
  EXPECT_EQ(calls, (Log{"tick@0", "tick@1", "tick@2"}));
  EXPECT_FALSE(waited);
}

INSTANTIATE_TEST_SUITE_P(Table, EngineRoutineDeactivation,
                         ::testing::Values(DeactivationCase{"Itself", false}, DeactivationCase{"ItsParent", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace EngineTests
