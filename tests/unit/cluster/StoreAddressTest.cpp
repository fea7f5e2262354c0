#include <gtest/gtest.h>

#include <vector>

#include "net/cluster/StoreAddress.h"

namespace Net::Cluster {
namespace {

TEST(StoreAddressTest, ReadsHostPortAndDatabase) {
  struct Case {
    std::string text;
    std::string host;
    int port;
    int database;
  };
  const std::vector<Case> cases = {
      {"redis://10.0.0.5:6380/2", "10.0.0.5", 6380, 2},
      {"redis://store.internal:7000", "store.internal", 7000, 0},
      {"redis://store.internal", "store.internal", 6379, 0},
      {"redis://[::1]:6390/1", "::1", 6390, 1},
      {"redis://[fd00::7]", "fd00::7", 6379, 0},
  };
  for (const Case& c : cases) {
    std::string error;
    StoreAddress address = StoreAddress::Parse(c.text, error);
    EXPECT_EQ(error, "") << c.text;
    EXPECT_EQ(address.Host, c.host) << c.text;
    EXPECT_EQ(address.Port, c.port) << c.text;
    EXPECT_EQ(address.Database, c.database) << c.text;
  }
}

TEST(StoreAddressTest, RefusesWhatItCannotUse) {
  struct Case {
    std::string text;
    std::string said;
  };
  const std::vector<Case> cases = {
      {"store:6379", "must start with redis://"},
      {"rediss://store:6379", "must start with redis://"},
      {"redis://", "no host"},
      {"redis://:6379", "no host"},
      {"redis://store:", "port"},
      {"redis://store:0", "port"},
      {"redis://store:65536", "port"},
      {"redis://store:63x9", "port"},
      {"redis://store:6379/", "database"},
      {"redis://store:6379/-1", "database"},
      {"redis://store:6379/one", "database"},
      {"redis://user:secret@store:6379", "credentials"},
      {"redis://[::1:6379", "unclosed"},
      {"redis://[::1]6379", "after ]"},
  };
  for (const Case& c : cases) {
    std::string error;
    StoreAddress address = StoreAddress::Parse(c.text, error);
    EXPECT_NE(error.find(c.said), std::string::npos) << c.text << " gave: " << error;
    EXPECT_EQ(address.Host, "") << c.text;
  }
}

TEST(StoreAddressTest, WritesWhatItReads) {
  std::string error;
  EXPECT_EQ(StoreAddress::Parse("redis://[::1]:6390/1", error).Text(), "redis://[::1]:6390/1");
  EXPECT_EQ(StoreAddress::Parse("redis://store", error).Text(), "redis://store:6379/0");
}

}  // namespace
}  // namespace Net::Cluster
