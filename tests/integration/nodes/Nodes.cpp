#include "Nodes.h"

#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "ClusterFixture.h"
#include "HttpProbe.h"
#include "tests/support/ScratchFolder.h"

namespace NodesTest {

using NetTest::Kind;

void NodesTest::SetUp() {
  if (RedisProcess::Program().empty()) {
    GTEST_SKIP() << "redis-server is not installed (scripts/install-deps.sh installs it)";
  }
  redis = std::make_unique<RedisProcess>(FreshScratchFolder("zentoro-nodes"));
  ASSERT_TRUE(redis->Start()) << redis->Error();
  std::string store = "redis://127.0.0.1:" + std::to_string(redis->Port());
  for (int i = 0; i < NODES; ++i) {
    Node node;
    node.Id = "node-" + std::to_string(i + 1);
    node.Process = std::make_unique<AppProcess>(
        AppProcess::ServerPath(), std::vector<std::string>{"--port", "0", "--bind", "127.0.0.1", "--threads", "2",
                                                           "--redis", store, "--node-id", node.Id, "--advertise",
                                                           "127.0.0.1:0"});
    node.Port = static_cast<std::uint16_t>(node.Process->ListeningPort());
    ASSERT_NE(node.Port, 0) << node.Process->ErrorOutput();
    nodes.push_back(std::move(node));
  }
  ASSERT_TRUE(Clustered(NODES));
}

void NodesTest::TearDown() {
  for (Node& node : nodes) {
    if (node.Process) {
      node.Process->Signal(SIGINT);
      node.Process->Wait();
    }
  }
}

bool NodesTest::Clustered(int count) {
  auto deadline = std::chrono::steady_clock::now() + NetTest::WAIT_LIMIT;
  for (int i = 0; i < static_cast<int>(nodes.size()); ++i) {
    if (!nodes[i].Process) {
      continue;
    }
    while (Metric(i, "zentoro_cluster_connected") != 1 || Metric(i, "zentoro_cluster_nodes") != count) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << nodes[i].Id << " never saw " << count << " nodes";
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  return true;
}

std::string NodesTest::ClusterState(int i) const {
  ServerTest::HttpAnswer answer = ServerTest::HttpRequest(nodes[i].Port, "/healthz");
  nlohmann::json health = nlohmann::json::parse(answer.Body, nullptr, false);
  return health.is_object() && health.contains("cluster") ? health["cluster"].get<std::string>() : "";
}

double NodesTest::Metric(int i, const std::string& series) const {
  return ServerTest::Sample(ServerTest::HttpRequest(nodes[i].Port, "/metrics").Body, series);
}

long long NodesTest::KeysLike(const std::string& pattern) const {
  namespace cluster = Net::Cluster;
  boost::asio::io_context io;
  cluster::StoreLink link(io, {"127.0.0.1", redis->Port(), 0});
  link.Start();
  if (!cluster::DriveUntil(io, [&] { return link.State() == cluster::LinkState::Connected; })) {
    return -1;
  }
  std::optional<cluster::StoreReply> reply;
  link.Send({"KEYS", pattern}, [&](cluster::StoreReply answer) { reply = std::move(answer); });
  cluster::DriveUntil(io, [&] { return reply.has_value(); });
  bool listed = reply && reply->Type == cluster::StoreReply::Kind::Array;
  return listed ? static_cast<long long>(reply->Items.size()) : -1;
}

Net::RoomOptions GameRoom(int playerTtlMs) {
  Net::RoomOptions options;
  options.IsOpen = true;
  options.IsVisible = true;
  options.MaxPlayers = 2;
  options.Properties = GAME;
  options.LobbyProperties = {"Gametype"};
  options.PlayerTimeToLive = playerTtlMs;
  return options;
}

bool JoinRandomly(NetTest::TestClient& client) {
  auto deadline = std::chrono::steady_clock::now() + NetTest::WAIT_LIMIT;
  while (std::chrono::steady_clock::now() < deadline) {
    std::size_t failures = client.All(Kind::RandomJoinFailed).size();
    client.Client.JoinRandomRoom(GAME, 2);
    bool answered = client.WaitUntil([&] {
      return client.Client.CurrentRoom() || client.All(Kind::RandomJoinFailed).size() > failures;
    });
    if (!answered || client.Client.CurrentRoom()) {
      return answered;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace NodesTest
