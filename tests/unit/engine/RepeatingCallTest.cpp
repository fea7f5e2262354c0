// Delayed and repeating calls: the first call after its delay, later ones a
// period apart with no drift whatever the frame step, and cancelling.
#include "engine/ScreenObject.h"
#include "tests/unit/engine/EngineTest.h"

namespace EngineTests {
namespace {

using Engine::Component;
using Engine::Runtime;
using Engine::Time;

// Gives each test one component to schedule calls on. The pointer is not owned: the object is
// created through the Runtime, and nothing here deletes it.
class EngineCalls : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    host = Runtime::Get().CreateObject("Host")->Add<Component>();
  }

  Component* host = nullptr;
};

// Times in milliseconds and frames as a fraction of a second, so the
// expected frame of every call is exact integer arithmetic.
struct RepeatCase {
  const char* name;
  long delayMs;
  long periodMs;
  long frameNumerator;  // a frame lasts frameNumerator / frameDenominator s
  long frameDenominator;
  // Number of periods after the first call. The test runs up to call number periods, counted from
  // 0, so at least periods + 1 calls are expected.
  int periods;

  friend void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }
};

class EngineRepeatingCalls : public EngineCalls, public ::testing::WithParamInterface<RepeatCase> {
 protected:
  // The first frame whose end time reaches the n-th call's due time.
  static long FrameOfCall(const RepeatCase& c, long n) {
    // Both times are scaled by the frame denominator to stay in integers, and the division rounds
    // up. With 15 ms frames (3/200 s) and a delay of 1000 ms, call 0 gives 200000 / 3000, rounded
    // up to frame 67, which ends at 1005 ms. A zero delay would give frame 0, so the result is
    // raised to 1, the first frame that can run a call.
    long dueTimesDen = (c.delayMs + n * c.periodMs) * c.frameDenominator;
    long perFrame = 1000 * c.frameNumerator;
    return std::max(1L, (dueTimesDen + perFrame - 1) / perFrame);
  }
};

// Compares the frame of each call with its exact due time. With 70 ms frames, a 250 ms delay and a
// 1000 ms period, call 0 runs in frame 4 (280 ms) and call 1, due at 1250 ms, in frame 18. A timer
// restarted from 280 ms would reach frame 19 instead, and that error would grow.
TEST_P(EngineRepeatingCalls, CallsAfterTheDelayThenEveryPeriodWithoutDrift) {
  const RepeatCase& c = GetParam();
  std::vector<long> frames;
  host->CallRepeating([&] { frames.push_back(Time::frameNumber); }, c.delayMs / 1000.0f, c.periodMs / 1000.0f);
  long last = FrameOfCall(c, c.periods);
  Frames(static_cast<int>(last), static_cast<double>(c.frameNumerator) / c.frameDenominator);
  std::vector<long> expected;
  // Bounded by the frame and not by the number of calls, because further calls can fall due within
  // the last frame.
  for (long n = 0; FrameOfCall(c, n) <= last; ++n) expected.push_back(FrameOfCall(c, n));
  ASSERT_EQ(frames.size(), expected.size());
  // Stops at the first mismatch, since one late call tends to shift those after it.
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(frames[i], expected[i]) << "call " << i << ", due at "
                                      << (c.delayMs + static_cast<long>(i) * c.periodMs) / 1000.0 << " s";
  }
}

// In SeveralCallsInOneFrame the period of 125 ms is shorter than the 200 ms frame: the calls due
// at 1250 and 1375 ms both belong to frame 7. Lengths such as 1/7 s have no exact binary form, so
// rounding errors get a chance to add up over many periods.
INSTANTIATE_TEST_SUITE_P(Table, EngineRepeatingCalls,
                         ::testing::Values(RepeatCase{"FramesThatDivideThePeriod", 1000, 500, 1, 50, 1000},
                                           RepeatCase{"SixtyFramesASecond", 1000, 1000, 1, 60, 500},
                                           RepeatCase{"FramesOf15ms", 1000, 500, 3, 200, 1000},
                                           RepeatCase{"FramesOf70ms", 250, 1000, 7, 100, 500},
                                           RepeatCase{"FramesOfASeventhOfASecond", 500, 250, 1, 7, 1000},
                                           RepeatCase{"SeveralCallsInOneFrame", 1000, 125, 1, 5, 2000},
                                           RepeatCase{"NoDelay", 0, 500, 1, 60, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineCalls, CallLaterRunsOnceAfterItsDelay) {
  std::vector<long> frames;
  host->CallLater([&] { frames.push_back(Time::frameNumber); }, 1.5f);
  // Runs 4 s in all. The call is due at 1.5 / 0.02 = frame 75, and the rest of the time would
  // reveal a second one.
  Frames(200, 0.02);
  EXPECT_EQ(frames, std::vector<long>{75});
  EXPECT_FALSE(host->HasPendingCalls());
}

TEST_F(EngineCalls, CancelCallByIdStopsOnlyThatCall) {
  int a = 0, b = 0;
  int first = host->CallRepeating([&] { ++a; }, 0.5f, 0.5f);
  host->CallRepeating([&] { ++b; }, 0.5f, 0.5f);
  Frames(150, 0.02);  // 3 s: calls at 0.5, 1.0, ..., 3.0
  host->CancelCall(first);
  // Another 3 s: the cancelled call stays at 6 while the other goes from 6 to 12.
  Frames(150, 0.02);
  EXPECT_EQ(a, 6);
  EXPECT_EQ(b, 12);
  EXPECT_TRUE(host->HasPendingCalls());
}

TEST_F(EngineCalls, CancelCallsStopsEveryCall) {
  int a = 0, b = 0;
  host->CallRepeating([&] { ++a; }, 0.5f, 0.5f);
  host->CallLater([&] { ++b; }, 5);
  // One second: the repeating call has run at 0.5 and 1.0 s, the single one is still waiting for 5
  // s. The 10 s that follow go well past that time.
  Frames(50, 0.02);
  host->CancelCalls();
  EXPECT_FALSE(host->HasPendingCalls());
  Frames(500, 0.02);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 0);
}

// Frame 1 ends at 0.25 s and runs the calls due at 0.1 and 0.225 s. Frame 2 runs the one due at
// 0.35 s, which is the third and cancels; the call due at 0.475 s belongs to the same frame and
// must be dropped.
TEST_F(EngineCalls, ACallCanCancelItselfEvenWhenMoreCallsAreDueInTheSameFrame) {
  int count = 0;
  int id = 0;
  // The lambda reads id by reference, because the id is not known until CallRepeating returns. The
  // first call comes in a later frame, when id is already set.
  id = host->CallRepeating(
      [&] {
        if (++count == 3) host->CancelCall(id);
      },
      0.1f, 0.125f);
  Frames(20, 0.25);
  EXPECT_EQ(count, 3);
  EXPECT_FALSE(host->HasPendingCalls());
}

}  // namespace
}  // namespace EngineTests
