/*
 * Runs a Heartbeat over made-up time and checks when its members are pinged and dropped. A
 * Connection signs itself up with Watch, and on its turn the heartbeat calls its Beat, where a
 * KeepAlive decides from the time of the last sign of life whether to ping, drop or do nothing.
 * RunTicks stands in for the timer: before each visit it lets the connections that talk be heard.
 * No real clock is read, so each run gives the same result.
 */
#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "net/server/ServerThread.h"

namespace Net {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const Clock::time_point START{};
constexpr std::uint32_t KEEP_ALIVE_MS = 10'000;
constexpr auto KEEP_ALIVE = std::chrono::milliseconds(KEEP_ALIVE_MS);

// A connection as the heartbeat sees it, answering its beats the way a
// session does and recording what they did.
class Connection final : public Heartbeat::Member {
 public:
  // Silent is never heard from again after the start, Answers is heard only in reply to a ping,
  // and Talks is heard before every tick without being asked.
  enum class Kind { Silent, Answers, Talks };

  Connection(Heartbeat& beats, Kind kind) : beats(beats), kind(kind) {
    // The silence must have a starting point before the first beat can judge it.
    silence.Heard(START);
    beats.Watch(*this);
  }

  void Beat(Clock::time_point now) override {
    switch (silence.Check(now, KEEP_ALIVE)) {
      case KeepAlive::Due::Drop:
        droppedAt = now;
        // The connection takes itself off the heartbeat from within its own Beat, so Forget has to
        // work in the middle of a Visit.
        return beats.Forget(*this);
      case KeepAlive::Due::Ping:
        pings.push_back(now);
        if (kind == Kind::Answers) {
          silence.Heard(now);
        }
        return;
      case KeepAlive::Due::Nothing:
        return;
    }
  }
  // What the client sends between two ticks.
  void Between(Clock::time_point now) {
    if (kind == Kind::Talks) {
      silence.Heard(now);
    }
  }

  std::vector<Clock::time_point> pings;
  // The largest time point stands for not dropped.
  Clock::time_point droppedAt = Clock::time_point::max();

 private:
  Heartbeat& beats;
  Kind kind;
  KeepAlive silence;
};

// Runs the heartbeat tick after tick until `until`, as the thread's timer
// does; what each tick pinged, in order.
std::vector<std::size_t> RunTicks(Heartbeat& beats, std::vector<std::unique_ptr<Connection>>& connections,
                             Clock::time_point until) {
  std::vector<std::size_t> pingsPerTick;
  std::size_t before = 0;
  for (auto now = START + beats.Tick(); now <= until; now += beats.Tick()) {
    for (auto& connection : connections) {
      // Half a tick before the visit, so that a talking connection has been silent for only that
      // long when it is checked.
      connection->Between(now - beats.Tick() / 2);
    }
    beats.Visit(now);
    std::size_t pinged = 0;
    for (auto& connection : connections) {
      pinged += connection->pings.size();
    }
    // The connections keep running totals, so what this tick pinged is the difference from the
    // total before it.
    pingsPerTick.push_back(pinged - before);
    before = pinged;
  }
  return pingsPerTick;
}

TEST(HeartbeatTest, ConnectionsThatFellSilentTogetherArePingedAFewAtATimeAndDroppedAfterTheKeepAlive) {
  Heartbeat beats(KEEP_ALIVE_MS);
  constexpr std::size_t COUNT = 1000;
  std::vector<std::unique_ptr<Connection>> connections;
  for (std::size_t i = 0; i < COUNT; ++i) {
    connections.push_back(std::make_unique<Connection>(beats, Connection::Kind::Silent));
  }
  // A quarter of the keep-alive time for a whole round, in ticks of 100 ms.
  ASSERT_EQ(beats.Tick(), 100ms);
  // A round of 2500 ms is 25 ticks of 100 ms, and 1000 connections over 25 ticks make 40 a tick.
  std::size_t share = beats.Share();
  ASSERT_EQ(share, 40u);

  std::vector<std::size_t> perTick = RunTicks(beats, connections, START + 2 * KEEP_ALIVE);
  EXPECT_LE(*std::max_element(perTick.begin(), perTick.end()), share);
  auto round = KEEP_ALIVE / 4;
  // Each connection is visited once a round, so it may be up to 2.5 s late: the ping comes between
  // 5 and 7.5 s and the drop between 10 and 12.5 s. The visits between the two must not ping
  // again.
  for (std::size_t i = 0; i < COUNT; ++i) {
    const Connection& c = *connections[i];
    ASSERT_EQ(c.pings.size(), 1u) << i;
    EXPECT_GE(c.pings[0], START + KEEP_ALIVE / 2) << i;
    EXPECT_LE(c.pings[0], START + KEEP_ALIVE / 2 + round) << i;
    EXPECT_GE(c.droppedAt, START + KEEP_ALIVE) << i;
    EXPECT_LE(c.droppedAt, START + KEEP_ALIVE + round) << i;
  }
  EXPECT_EQ(beats.Size(), 0u);
}

TEST(HeartbeatTest, AConnectionThatTalksIsNeverPingedAndOneThatAnswersStays) {
  Heartbeat beats(KEEP_ALIVE_MS);
  std::vector<std::unique_ptr<Connection>> connections;
  for (auto kind : {Connection::Kind::Talks, Connection::Kind::Answers, Connection::Kind::Silent}) {
    connections.push_back(std::make_unique<Connection>(beats, kind));
  }
  RunTicks(beats, connections, START + 6 * KEEP_ALIVE);

  const Connection& talks = *connections[0];
  EXPECT_TRUE(talks.pings.empty());
  EXPECT_EQ(talks.droppedAt, Clock::time_point::max());

  // Pinged once in each half keep-alive of silence, and never dropped.
  const Connection& answers = *connections[1];
  EXPECT_EQ(answers.droppedAt, Clock::time_point::max());
  // A minute has room for twelve spells of 5 s. The bound is lower because a ping waits for the
  // first visit after the spell is over.
  ASSERT_GE(answers.pings.size(), 10u);
  for (std::size_t i = 1; i < answers.pings.size(); ++i) {
    EXPECT_GE(answers.pings[i] - answers.pings[i - 1], KEEP_ALIVE / 2) << i;
  }

  const Connection& silent = *connections[2];
  EXPECT_EQ(silent.pings.size(), 1u);
  EXPECT_GE(silent.droppedAt, START + KEEP_ALIVE);
  // Only the silent connection has left the heartbeat.
  EXPECT_EQ(beats.Size(), 2u);
}

}  // namespace
}  // namespace Net
