#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "NetTest.h"
#include "RedisProcess.h"
#include "tests/support/AppProcess.h"

namespace NodesTest {

/// One zentoro-server process, a node of the test's cluster.
struct Node {
  std::string Id;
  std::unique_ptr<AppProcess> Process;
  std::uint16_t Port = 0;
};

/// A redis-server of the test's own and three nodes sharing it, each on a
/// port the system picked and advertising it.
class NodesTest : public ::testing::Test {
 protected:
  static constexpr int NODES = 3;

  void SetUp() override;
  void TearDown() override;

  /// Where a client of node `i` connects.
  Net::ConnectionSettings At(int i) const { return NetTest::Settings(nodes[i].Port); }
  /// Waits until every node that still runs is registered and sees `count` live nodes.
  bool Clustered(int count);
  /// The node's /healthz "cluster" value.
  std::string ClusterState(int i) const;
  /// One series of the node's /metrics.
  double Metric(int i, const std::string& series) const;
  /// How many keys of the store match a pattern; -1 if it did not answer.
  long long KeysLike(const std::string& pattern) const;

  std::unique_ptr<RedisProcess> redis;
  std::vector<Node> nodes;
};

/// The room a player of the game "dropfour" makes when a random join finds none.
Net::RoomOptions GameRoom(int playerTtlMs = 0);
inline const Net::PropertyMap GAME = {{"Gametype", std::string("dropfour")}};

/// A random join for the game, asked again until it lands in a room (the
/// waiting room may take a moment to be shared); whether it did.
bool JoinRandomly(NetTest::TestClient& client);

/// Whether the condition comes to hold within the tests' wait limit,
/// looked at every 10 ms.
inline bool Eventually(const std::function<bool()>& condition) {
  auto deadline = std::chrono::steady_clock::now() + NetTest::WAIT_LIMIT;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace NodesTest
