#include <gtest/gtest.h>

#include "ConfigFlags.h"
#include "net/server/ClusterAddress.h"
#include "net/server/ServerConfig.h"

namespace NodesTest {
namespace {

using ServerTest::ReadFlags;

TEST(ClusterConfigTest, TheClusterSettingsComeFromFlagsOrVariablesAndGoTogether) {
  Net::ConfigOutcome alone = ReadFlags({});
  ASSERT_TRUE(alone.Config);
  EXPECT_TRUE(alone.Config->Settings.Cluster.Store.empty());

  Net::ConfigOutcome flags = ReadFlags({"--redis", "redis://10.0.0.5:6380/2", "--node-id", "eu-1", "--advertise",
                                   "game1.example.org:47000"});
  ASSERT_TRUE(flags.Config) << flags.Error;
  EXPECT_EQ(flags.Config->Settings.Cluster.Store, "redis://10.0.0.5:6380/2");
  EXPECT_EQ(flags.Config->Settings.Cluster.NodeId, "eu-1");
  EXPECT_EQ(flags.Config->Settings.Cluster.Advertise, "game1.example.org:47000");

  Net::ConfigOutcome variables = ReadFlags({}, {{"ZENTORO_REDIS", "redis://store"}, {"ZENTORO_NODE_ID", "n2"},
                                           {"ZENTORO_ADVERTISE", "[::1]:0"}});
  ASSERT_TRUE(variables.Config) << variables.Error;
  EXPECT_EQ(variables.Config->Settings.Cluster.NodeId, "n2");

  struct Case {
    std::vector<std::string> Flags;
    std::string Named;
  };
  const Case refused[] = {
      {{"--node-id", "n1", "--advertise", "h:1"}, "need --redis"},
      {{"--redis", "redis://user:secret@store", "--node-id", "n1", "--advertise", "h:1"}, "--redis"},
      {{"--redis", "redis://store", "--advertise", "h:1"}, "--node-id"},
      {{"--redis", "redis://store", "--node-id", "no spaces", "--advertise", "h:1"}, "--node-id"},
      {{"--redis", "redis://store", "--node-id", "n1"}, "--advertise"},
      {{"--redis", "redis://store", "--node-id", "n1", "--advertise", "h"}, "--advertise"},
      {{"--redis", "redis://store", "--node-id", "n1", "--advertise", "h:70000"}, "--advertise"},
  };
  for (const Case& one : refused) {
    Net::ConfigOutcome outcome = ReadFlags(one.Flags);
    EXPECT_FALSE(outcome.Config) << one.Named;
    EXPECT_EQ(outcome.ExitCode, Net::EXIT_USAGE);
    EXPECT_NE(outcome.Error.find(one.Named), std::string::npos) << outcome.Error;
    // The secret of a refused address is not repeated back.
    EXPECT_EQ(outcome.Error.find("secret"), std::string::npos) << outcome.Error;
  }
}

TEST(ClusterConfigTest, PortZeroInTheAdvertisedAddressStandsForTheBoundPort) {
  EXPECT_EQ(Net::AdvertisedAddress("127.0.0.1:0", 40123), "127.0.0.1:40123");
  EXPECT_EQ(Net::AdvertisedAddress("[::1]:0", 40123), "[::1]:40123");
  EXPECT_EQ(Net::AdvertisedAddress("game.example.org:47000", 40123), "game.example.org:47000");
}

}  // namespace
}  // namespace NodesTest
