// The computer behind the match's link, on the manual clock: its pause
// before a move, the next-frame delivery of what it answers, the events
// that come back to their sender, and the end of a match that stops it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "app/match/ComputerLink.h"
#include "app/match/Match.h"
#include "app/network/MatchEvents.h"
#include "engine/Runtime.h"

namespace {

constexpr double FRAME = 1.0 / 60;
constexpr int MOVE = 20;

// An opponent that moves when told to: its choice is worked out on the pool
// and carried by one event, and it answers every event it hears with one.
class Scripted : public ComputerOpponent {
 public:
  bool due = false;
  bool forced = false;
  std::vector<int> heard;
  int played = 0;
  std::shared_ptr<std::atomic<int>> worked = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<bool>> release;

  Events Hear(int code, const Net::Value&) override {
    heard.push_back(code);
    return {{code + 100, static_cast<std::int32_t>(heard.size())}};
  }
  std::optional<Thinking> MoveDue() override {
    if (!due) return std::nullopt;
    due = false;
    Thinking thinking;
    for (int k = 0; k < 3; ++k)
      thinking.work.push_back([worked = worked, release = release] {
        while (release && !*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ++*worked;
      });
    thinking.choice = [worked = worked] { return worked->load() * 10; };
    thinking.forced = forced;
    return thinking;
  }
  Events Play(int choice) override {
    ++played;
    return {{MOVE, static_cast<std::int32_t>(choice)}};
  }
};

class ComputerLinkTest : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Runtime::Reset(); }
  void TearDown() override { Engine::Runtime::Reset(); }

  // A match begun with the link, the computer playing `opponent`.
  void Begin(std::unique_ptr<Scripted> scripted) {
    opponent = scripted.get();
    link = Engine::Runtime::Get().CreateObject("Computer")->Add<ComputerLink>();
    match.Begin(link, {nullptr, nullptr, [this](int code, const Net::Value&) { received.push_back({code, 0}); }},
                true);
    match.SetInbox([this](int code, const Net::Value& payload) {
      received.push_back({code, MatchEvents::ReadInt(payload).value_or(-1)});
    });
    link->Play(match, std::move(scripted), 7);
  }

  // Runs frames for `seconds` of game time; true once `received` holds a
  // move. Once the pause is over, a choice still on the pool's workers is
  // waited for with frames of no game time, however busy the machine.
  bool RunUntilMove(double seconds) {
    auto moved = [this] {
      for (auto [code, value] : received)
        if (code == MOVE) return true;
      return false;
    };
    for (double t = 0; t < seconds; t += FRAME) {
      Engine::Runtime::Get().Frame(FRAME);
      if (moved()) return true;
    }
    // A few frames more once the choice is made: its events arrive the
    // frame after.
    for (int i = 0, after = 0; i < 10000 && !moved() && after < 3; ++i) {
      if (!link->IsThinking()) ++after;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      Engine::Runtime::Get().Frame(0);
    }
    return moved();
  }
  void Frames(double seconds) {
    for (double t = 0; t < seconds; t += FRAME) Engine::Runtime::Get().Frame(FRAME);
  }

  Match match;
  ComputerLink* link = nullptr;
  Scripted* opponent = nullptr;
  std::vector<std::pair<int, int>> received;
};

TEST(ComputerPause, IsAPersonsPauseAndShortWhenNothingWasToChoose) {
  struct Case {
    bool forced;
    double draw;
    float seconds;
  };
  const Case cases[] = {{false, 0.0, 0.8f},  {false, 0.5, 1.15f}, {false, 0.999, 1.4993f},
                        {false, -3, 0.8f},   {false, 7, 1.5f},    {true, 0.0, 0.6f},
                        {true, 0.999, 0.6f}};
  for (const Case& c : cases)
    EXPECT_NEAR(ComputerLink::PauseSeconds(c.forced, c.draw), c.seconds, 1e-4) << c.forced << " " << c.draw;
}

TEST(ComputerChat, AnswersAboutEveryOtherPhraseAndNothingUnknown) {
  EXPECT_EQ(ComputerLink::ChatAnswer(0, 0.1), 1) << "\"Hello!\" gets \"Good luck\"";
  EXPECT_EQ(ComputerLink::ChatAnswer(7, 0.49), 2) << "\"Good Move\" gets \"Thank you\"";
  EXPECT_EQ(ComputerLink::ChatAnswer(0, 0.5), std::nullopt);
  EXPECT_EQ(ComputerLink::ChatAnswer(-1, 0.1), std::nullopt);
  EXPECT_EQ(ComputerLink::ChatAnswer(20, 0.1), std::nullopt);
}

TEST_F(ComputerLinkTest, AMoveAppearsAfterThePauseWithWhatThePoolWorkedOut) {
  auto scripted = std::make_unique<Scripted>();
  scripted->due = true;
  Begin(std::move(scripted));
  Frames(ComputerLink::SHORTEST_PAUSE - 0.05);
  EXPECT_TRUE(received.empty()) << "no move before a person's shortest pause";
  ASSERT_TRUE(RunUntilMove(ComputerLink::LONGEST_PAUSE + 1));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], std::make_pair(MOVE, 30)) << "all three pieces of work counted before the choice";
  EXPECT_EQ(opponent->played, 1);
  EXPECT_FALSE(link->IsThinking());
}

TEST_F(ComputerLinkTest, AForcedMoveComesSooner) {
  auto scripted = std::make_unique<Scripted>();
  scripted->due = scripted->forced = true;
  Begin(std::move(scripted));
  ASSERT_TRUE(RunUntilMove(ComputerLink::FORCED_PAUSE + 0.2));
}

TEST_F(ComputerLinkTest, AnswersAndEventsSentToAllArriveAtTheNextFrameInOrder) {
  Begin(std::make_unique<Scripted>());
  link->Send(10, std::int32_t{1}, false);
  link->Send(11, std::int32_t{2}, true);
  EXPECT_EQ(opponent->heard, (std::vector<int>{10, 11})) << "the computer hears at once";
  EXPECT_TRUE(received.empty()) << "nothing comes back within the sending call";
  Frames(FRAME);
  // The answer to 10, then 11 itself back to its sender, then the answer to 11.
  EXPECT_EQ(received, (std::vector<std::pair<int, int>>{{110, 1}, {11, 2}, {111, 2}}));
}

TEST_F(ComputerLinkTest, NoMoveOnceTheMatchHasEnded) {
  auto scripted = std::make_unique<Scripted>();
  scripted->due = true;
  Begin(std::move(scripted));
  Frames(0.3);
  match.End(true);
  EXPECT_FALSE(RunUntilMove(3));
  EXPECT_EQ(opponent->played, 0);
  opponent->due = true;
  link->Send(10, std::int32_t{1}, false);
  EXPECT_FALSE(link->IsThinking()) << "an ended match asks for no move";
}

TEST_F(ComputerLinkTest, ThinkingStillOnThePoolOutlivesTheLink) {
  auto scripted = std::make_unique<Scripted>();
  scripted->due = true;
  auto release = std::make_shared<std::atomic<bool>>(false);
  scripted->release = release;
  auto worked = scripted->worked;
  Begin(std::move(scripted));
  Frames(0.1);
  Engine::Runtime::Reset();
  *release = true;
  for (int i = 0; i < 5000 && *worked < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(*worked, 3) << "the work finished on its own, after the link had gone";
}

}  // namespace
