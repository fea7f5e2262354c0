/*
 * Registers a node over a live link, stops the store, then issues calls of the registry, the queue
 * and the directory through that same link. Their handlers add the call's name and its outcome to
 * one shared list. The list must be empty straight after the calls and complete after one poll, so
 * an answer that comes too early fails the test, and so does one that has to wait.
 */
#include <functional>
#include <vector>

#include "ClusterFixture.h"
#include "net/cluster/NodeRegistry.h"
#include "net/cluster/RoomDirectory.h"
#include "net/cluster/SharedQueue.h"

namespace Net::Cluster {
namespace {

using namespace std::chrono_literals;

class UnreachableTest : public ClusterTest {};

// With the store gone, every call of the shared state answers at once, at
// the context's next turn, with an error marked unreachable: the server
// can fall back to pairing alone without having waited.
TEST_F(UnreachableTest, EveryCallFailsAtOnceAndSaysWhy) {
  // A minute before the first retry keeps the link from reconnecting while the calls are under
  // test.
  auto link = Connected({.FirstRetry = 60000ms, .LongestRetry = 60000ms});
  NodeRegistry registry(io, *link, {"node-a", "a:1", "1.0"});
  SharedQueue queue(*link, "node-a", registry.Instance());
  RoomDirectory directory(*link, "node-a");
  const QueueName name{{"zentoro", "1.0", "eu"}, "bingo"};
  const WorldName& world = name.World;
  // Registration must succeed first, or the later check that it is gone would prove nothing.
  ASSERT_TRUE(Await<bool>(io, [&](auto done) { registry.Refresh(done); }).Ok());
  ASSERT_TRUE(registry.Registered());

  redis->Stop();
  ASSERT_TRUE(DriveUntil(io, [&] { return link->State() == LinkState::Unreachable; }));
  EXPECT_FALSE(registry.Registered());

  std::vector<std::pair<std::string, std::string>> answers;
  // The prefix is added just when Unreachable is set, so one string shows both the flag and the
  // reason.
  auto note = [&answers](const char* call) {
    return [&answers, call](const auto& result) {
      answers.emplace_back(call, result.Ok() ? "ok" : result.Unreachable ? "unreachable: " + result.Error : result.Error);
    };
  };
  QueueClaim claim{{"1", "node-b", "bob", 0}, "2"};
  const std::vector<std::function<void()>> calls = {
      [&] { registry.Refresh(note("refresh")); },
      [&] { registry.List(note("list")); },
      [&] { queue.Add(name, "ann", note("add")); },
      [&] { queue.Claim(name, note("claim")); },
      [&] { queue.Confirm(claim, "room", note("confirm")); },
      [&] { queue.Release(claim, note("release")); },
      [&] { queue.Withdraw("1", note("withdraw")); },
      [&] { queue.TakePairings(note("pairings")); },
      [&] { queue.Waiting(name, note("waiting")); },
      [&] { directory.TakeName(world, "room-1", note("name")); },
      [&] { directory.TakeCode(world, "K7M2PQ", "room-1", note("code")); },
      [&] { directory.Renew(world, "room-1", "K7M2PQ", note("renew")); },
      [&] { directory.Release(world, "room-1", "K7M2PQ", note("release room")); },
      [&] { directory.FindRoom(world, "room-1", note("find")); },
      [&] { directory.FindCode(world, "K7M2PQ", note("find code")); },
  };
  for (const auto& call : calls) call();
  EXPECT_TRUE(answers.empty()) << "a handler ran inside its call";
  // A context that ran out of work stays stopped until restart; poll then runs what is ready
  // without waiting, so an answer tied to a timer would be missing from the count.
  io.restart();
  io.poll();
  ASSERT_EQ(answers.size(), calls.size());
  for (const auto& [call, answer] : answers) {
    EXPECT_EQ(answer.rfind("unreachable: ", 0), 0u) << call << ": " << answer;
    EXPECT_NE(answer.find("broke"), std::string::npos) << call << ": " << answer;
  }
}

}  // namespace
}  // namespace Net::Cluster
