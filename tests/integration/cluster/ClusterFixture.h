#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>

#include "RedisProcess.h"
#include "net/cluster/StoreLink.h"
#include "tests/support/ScratchFolder.h"

namespace Net::Cluster {

/// Runs the context until `done` holds, for at most `limit` of real time;
/// whether it holds. The store is real, so waits are real, but only bounded.
inline bool DriveUntil(boost::asio::io_context& io, const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    io.restart();
    if (io.run_for(std::chrono::milliseconds(5)) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

/// Starts an asynchronous call and runs the context until its answer.
template <class T>
Result<T> Await(boost::asio::io_context& io, const std::function<void(std::function<void(Result<T>)>)>& call) {
  std::optional<Result<T>> answer;
  call([&answer](Result<T> result) { answer = std::move(result); });
  if (!DriveUntil(io, [&] { return answer.has_value(); })) return {T{}, "no answer came", false};
  return *answer;
}

/// A redis-server of the test's own, and links to it on one io_context.
class ClusterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (RedisProcess::Program().empty()) {
      GTEST_SKIP() << "redis-server is not installed (scripts/install-deps.sh installs it)";
    }
    redis = std::make_unique<RedisProcess>(FreshScratchFolder("zentoro-redis"));
    ASSERT_TRUE(redis->Start()) << redis->Error();
  }

  StoreAddress Address(int database = 0) const { return {"127.0.0.1", redis->Port(), database}; }

  /// A link to the test's store, connected.
  std::unique_ptr<StoreLink> Connected(LinkSettings settings = {}) {
    auto link = std::make_unique<StoreLink>(io, Address(), settings);
    link->Start();
    EXPECT_TRUE(DriveUntil(io, [&] { return link->State() == LinkState::Connected; })) << link->LastError();
    return link;
  }

  StoreReply Ask(StoreLink& link, std::vector<std::string> command) {
    std::optional<StoreReply> reply;
    link.Send(std::move(command), [&reply](StoreReply answer) { reply = std::move(answer); });
    if (!DriveUntil(io, [&] { return reply.has_value(); })) return StoreReply::Down("no answer came");
    return *reply;
  }

  boost::asio::io_context io;
  std::unique_ptr<RedisProcess> redis;
};

}  // namespace Net::Cluster
