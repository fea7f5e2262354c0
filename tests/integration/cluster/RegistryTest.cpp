/*
 * Checks how nodes announce themselves in the shared store and how other nodes see them. Some
 * tests call Refresh by hand to fix the order of steps; others start registries with a chosen beat
 * and expiry and wait until a listing matches. Commands sent straight to the store look at its
 * keys where a listing alone would not show that a node's traces are gone.
 */
#include <vector>

#include "ClusterFixture.h"
#include "net/cluster/NodeRegistry.h"

namespace Net::Cluster {
namespace {

using namespace std::chrono_literals;

class RegistryTest : public ClusterTest {
 protected:
  Result<std::vector<NodeCard>> List(NodeRegistry& registry) {
    return Await<std::vector<NodeCard>>(io, [&](auto done) { registry.List(done); });
  }
  Result<bool> Refresh(NodeRegistry& registry) {
    return Await<bool>(io, [&](auto done) { registry.Refresh(done); });
  }
  static std::vector<std::string> Ids(const std::vector<NodeCard>& cards) {
    std::vector<std::string> ids;
    for (const NodeCard& card : cards) ids.push_back(card.Id);
    return ids;
  }
  // Repeats a whole listing until it holds exactly these ids in this order, or DriveUntil gives
  // up. A listing that fails counts as not yet, so the wait can span a lost connection.
  bool Lists(NodeRegistry& registry, const std::vector<std::string>& ids) {
    return DriveUntil(io, [&] {
      auto listed = List(registry);
      return listed.Ok() && Ids(listed.Value) == ids;
    });
  }
};

TEST_F(RegistryTest, AnyNodeListsTheRegisteredOnesWithTheirLoad) {
  auto linkA = Connected();
  auto linkB = Connected();
  NodeRegistry a(io, *linkA, {"node-a", "10.0.0.1:7000", "1.0", 0, 0});
  NodeRegistry b(io, *linkB, {"node-b", "10.0.0.2:7000", "1.1", 0, 0});
  // Set before the first Refresh, so the first card the store gets already carries the load.
  a.SetLoad(12, 5);
  ASSERT_TRUE(Refresh(a).Ok());
  ASSERT_TRUE(Refresh(b).Ok());
  EXPECT_TRUE(a.Registered());

  auto listed = List(b);
  ASSERT_TRUE(listed.Ok()) << listed.Error;
  ASSERT_EQ(Ids(listed.Value), (std::vector<std::string>{"node-a", "node-b"}));
  const NodeCard& card = listed.Value[0];
  EXPECT_EQ(card.Address, "10.0.0.1:7000");
  EXPECT_EQ(card.Version, "1.0");
  EXPECT_EQ(card.Players, 12);
  EXPECT_EQ(card.Rooms, 5);

  a.SetLoad(3, 1);
  ASSERT_TRUE(Refresh(a).Ok());
  EXPECT_EQ(List(b).Value[0].Players, 3);
}

TEST_F(RegistryTest, ANodeThatStopsRefreshingDisappearsByItself) {
  auto link = Connected();
  // Five beats fit into one expiry (1000 / 200), so a live node outlasts a late beat while a dead
  // one is gone after about a second.
  RegistrySettings quick{.Beat = 200ms, .Expiry = 1000ms};
  NodeRegistry a(io, *link, {"node-a", "a:1", "1.0"}, quick);
  // Held by pointer, so that the test can destroy it midway while a goes on.
  auto b = std::make_unique<NodeRegistry>(io, *link, NodeCard{"node-b", "b:1", "1.0"}, quick);
  a.Start();
  b->Start();
  ASSERT_TRUE(Lists(a, {"node-a", "node-b"}));

  // node-b dies: its entry is not taken out, only no longer refreshed.
  b.reset();
  ASSERT_TRUE(Lists(a, {"node-a"}));
  // Both traces must be gone: the node's own key and its id in the set of nodes.
  EXPECT_EQ(Ask(*link, {"EXISTS", "zentoro:node:node-b"}).Integer, 0);
  EXPECT_EQ(Ask(*link, {"SISMEMBER", "zentoro:nodes", "node-b"}).Integer, 0);
}

TEST_F(RegistryTest, ALeavingNodeIsGoneAtOnce) {
  auto link = Connected();
  NodeRegistry a(io, *link, {"node-a", "a:1", "1.0"});
  NodeRegistry b(io, *link, {"node-b", "b:1", "1.0"});
  ASSERT_TRUE(Refresh(a).Ok());
  ASSERT_TRUE(Refresh(b).Ok());
  auto left = Await<bool>(io, [&](auto done) { b.Leave(done); });
  ASSERT_TRUE(left.Ok()) << left.Error;
  EXPECT_TRUE(left.Value);
  // Read once and without waiting: the entry has to be gone when Leave reports back, not when an
  // expiry runs out.
  EXPECT_EQ(Ids(List(a).Value), (std::vector<std::string>{"node-a"}));
}

TEST_F(RegistryTest, AnIdHeldByAnotherLiveProcessIsRefused) {
  auto link = Connected();
  NodeRegistry first(io, *link, {"node-a", "a:1", "1.0"});
  // The same id with another address, so a listing tells which of the two the store holds.
  NodeRegistry second(io, *link, {"node-a", "a:2", "1.0"});
  ASSERT_TRUE(Refresh(first).Ok());
  auto refused = Refresh(second);
  EXPECT_FALSE(refused.Ok());
  EXPECT_FALSE(refused.Unreachable);
  EXPECT_NE(refused.Error.find("held by another live process"), std::string::npos) << refused.Error;
  EXPECT_EQ(List(first).Value.at(0).Address, "a:1");

  ASSERT_TRUE(Await<bool>(io, [&](auto done) { first.Leave(done); }).Ok());
  EXPECT_TRUE(Refresh(second).Ok());
  // first can still list after leaving: reading the registry needs no entry of one's own.
  EXPECT_EQ(List(first).Value.at(0).Address, "a:2");
}

TEST_F(RegistryTest, AMalformedIdIsRefusedBeforeReachingTheStore) {
  auto link = Connected();
  // In turn: empty, holding the colon that separates the parts of store keys, holding a space, and
  // 65 characters long.
  for (const std::string& id : {std::string(), std::string("a:b"), std::string("node a"), std::string(65, 'n')}) {
    NodeRegistry registry(io, *link, {id, "a:1", "1.0"});
    auto refused = Refresh(registry);
    EXPECT_FALSE(refused.Ok()) << id;
    EXPECT_NE(refused.Error.find("node id"), std::string::npos) << refused.Error;
  }
  // An empty database shows that no part of a refused registration was written.
  EXPECT_EQ(Ask(*link, {"DBSIZE"}).Integer, 0);
}

TEST_F(RegistryTest, ANodeRegistersAgainWhenTheStoreComesBackEmpty) {
  auto link = Connected({.FirstRetry = 20ms, .LongestRetry = 200ms});
  NodeRegistry a(io, *link, {"node-a", "a:1", "1.0"}, {.Beat = 60000ms, .Expiry = 120000ms});
  a.Start();
  ASSERT_TRUE(Lists(a, {"node-a"}));

  // The server has to come back on the same port, because the link keeps trying the address it was
  // given.
  int port = redis->Port();
  redis->Stop();
  // The loss has to be noticed before the restart; otherwise the listing below could pass without
  // any return of the link.
  ASSERT_TRUE(DriveUntil(io, [&] { return link->State() == LinkState::Unreachable; }));
  EXPECT_FALSE(a.Registered());
  ASSERT_TRUE(redis->Start(port)) << redis->Error();
  // The next beat is a minute away: coming back is what registers it again.
  ASSERT_TRUE(Lists(a, {"node-a"}));
  EXPECT_TRUE(a.Registered());
}

}  // namespace
}  // namespace Net::Cluster
