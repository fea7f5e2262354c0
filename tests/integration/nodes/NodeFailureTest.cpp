#include <signal.h>

#include <chrono>
#include <thread>

#include "HttpProbe.h"
#include "Nodes.h"

namespace NodesTest {
namespace {

using NetTest::Connected;
using NetTest::Kind;

// Two players in one room, the second sent there from `home` by a random join.
struct Match {
  std::unique_ptr<NetTest::TestClient> Waiting;
  std::unique_ptr<NetTest::TestClient> Joiner;
};

constexpr int TTL_MS = 60000;

TEST_F(NodesTest, AKilledNodeVoidsOnlyItsOwnMatches) {
  Match doomed{Connected(At(0), "a1"), Connected(At(2), "b1")};
  NetTest::Create(*doomed.Waiting, "on-node-1", GameRoom(TTL_MS));
  ASSERT_TRUE(JoinRandomly(*doomed.Joiner));
  Match spared{Connected(At(1), "a2"), Connected(At(2), "b2")};
  NetTest::Create(*spared.Waiting, "on-node-2", GameRoom(TTL_MS));
  ASSERT_TRUE(JoinRandomly(*spared.Joiner));
  ASSERT_EQ(spared.Joiner->Client.CurrentRoom()->Name, "on-node-2");
  for (auto* client : {doomed.Joiner.get(), spared.Joiner.get()}) {
    client->Client.SendEvent(1, Net::Value(1));
  }
  doomed.Waiting->WaitFor(Kind::Event);
  spared.Waiting->WaitFor(Kind::Event);

  nodes[0].Process->Signal(SIGKILL);
  nodes[0].Process->Wait();
  nodes[0].Process.reset();

  // The joiner came from node 3: it reconnects there once node 1 does not
  // answer, and node 3, having seen node 1 leave the registry, has no
  // place for it: the match is void long before the room's time-to-live.
  doomed.Joiner->WaitFor(Kind::Reconnecting);
  EXPECT_EQ(doomed.Joiner->WaitFor(Kind::RejoinFailed).Code, Net::ErrorCode::RejoinRefused);
  EXPECT_EQ(doomed.Joiner->Client.CurrentRoom(), nullptr);
  ASSERT_TRUE(Clustered(NODES - 1));

  // The match on node 2 carries on, both ways.
  spared.Joiner->Client.SendEvent(2, Net::Value(2));
  EXPECT_EQ(spared.Waiting->WaitFor(Kind::Event).Payload, Net::Value(2));
  spared.Waiting->Client.SendEvent(3, Net::Value(3));
  EXPECT_EQ(spared.Joiner->WaitFor(Kind::Event).Payload, Net::Value(3));
  EXPECT_TRUE(spared.Joiner->All(Kind::Reconnecting).empty());
  EXPECT_TRUE(spared.Waiting->All(Kind::Reconnecting).empty());
}

TEST_F(NodesTest, NodesPlayOnAloneWithoutTheStoreAndRejoinTheClusterWhenItIsBack) {
  auto before = Connected(At(0), "before");
  NetTest::Create(*before, "kept", GameRoom());
  int port = redis->Port();
  redis->Stop();
  for (int i = 0; i < NODES; ++i) {
    EXPECT_TRUE(Eventually([&] { return ClusterState(i) == "unreachable"; })) << nodes[i].Id;
  }
  EXPECT_EQ(ServerTest::HttpRequest(nodes[0].Port, "/healthz").Status, 200);

  // Without the store a random join pairs on its own node.
  auto local = Connected(At(1), "local");
  NetTest::Create(*local, "alone", GameRoom());
  auto partner = Connected(At(1), "partner");
  ASSERT_TRUE(JoinRandomly(*partner));
  EXPECT_EQ(partner->Client.CurrentRoom()->Name, "alone");
  EXPECT_GT(Metric(1, "zentoro_cluster_local_fallbacks_total"), 0);
  // The match on node 1 never noticed.
  before->Client.SendEvent(1, Net::Value(1), Net::Receivers::All);
  before->WaitFor(Kind::Event);

  // The store comes back empty; the nodes register again, with their rooms.
  ASSERT_TRUE(redis->Start(port)) << redis->Error();
  ASSERT_TRUE(Clustered(NODES));
  auto visitor = Connected(At(2), "visitor");
  ASSERT_TRUE(Eventually([&] {
    std::size_t refused = visitor->All(Kind::RoomJoinFailed).size();
    visitor->Client.JoinRoom("kept");
    visitor->WaitUntil(
        [&] { return visitor->Client.CurrentRoom() || visitor->All(Kind::RoomJoinFailed).size() > refused; });
    return visitor->Client.CurrentRoom() != nullptr;
  }));
  EXPECT_EQ(before->WaitFor(Kind::PlayerEntered).Player.Nickname, "visitor");
}

}  // namespace
}  // namespace NodesTest
