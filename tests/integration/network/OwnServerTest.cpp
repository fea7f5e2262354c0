// Which server a play uses, and this device's own server as the profile's
// switch asks: on loopback or on every interface, restarted only when no
// match runs on it.
#include "app/network/Network.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/integration/net/NetTest.h"

namespace {

using ::testing::HasSubstr;

// Network is used through static calls, so its server and configuration would carry over into the
// next test. TearDown runs even after a failed assertion and puts both back, stopping the server
// first.
class OwnServerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Network::Shutdown();
    Network::Configure({});
  }
};

TEST_F(OwnServerTest, TheFlagThenTheStoredAddressThenTheOwnServerDecide) {
  Net::ConnectionSettings flag;
  flag.Host = "games.example.org";
  flag.Port = 9000;
  struct Case {
    bool Named;
    const char* Address;
    ServerTarget::Source From;
    const char* Target;
    const char* Problem;
  };
  // A named flag wins even over a stored address that is invalid. Blank text counts as no address,
  // and spaces around a real one are dropped. A stored address with port 0 is reported as a
  // problem of the profile rather than passed over for the own server.
  const Case cases[] = {
      {true, "", ServerTarget::Source::Flag, "games.example.org:9000", ""},
      {true, "localhost:1234", ServerTarget::Source::Flag, "games.example.org:9000", ""},
      {true, "localhost:0", ServerTarget::Source::Flag, "games.example.org:9000", ""},
      {false, "", ServerTarget::Source::Own, "127.0.0.1:4321", ""},
      {false, " \t ", ServerTarget::Source::Own, "127.0.0.1:4321", ""},
      {false, " [::1]:1234 ", ServerTarget::Source::Profile, "[::1]:1234", ""},
      {false, "localhost:0", ServerTarget::Source::Profile, "", "from 1 to 65535"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Address);
    if (c.Named) {
      Network::Configure(flag, true);
    } else {
      // The same flag settings are passed but marked as not named, so their host must not turn up
      // in the target; 4321 is the own server's port.
      Network::Configure(flag, false, 4321);
    }
    ServerTarget target = Network::Target({c.Address, false});
    EXPECT_EQ(target.From, c.From);
    EXPECT_THAT(target.Problem, HasSubstr(c.Problem));
    if (target.Problem.empty()) {
      EXPECT_EQ(target.Address(), c.Target);
    }
  }
}

TEST_F(OwnServerTest, TheSwitchWaitsForARunningMatchThenRestartsOnTheSamePort) {
  Network::Configure({}, false, 0);
  const ServerChoice loopback{"", false};
  const ServerChoice hosting{"", true};
  EXPECT_EQ(Network::ServeOwn(loopback), "");
  std::uint16_t port = Network::OwnPort();
  ASSERT_NE(port, 0);
  EXPECT_FALSE(Network::OwnServerHosts());
  EXPECT_TRUE(Network::JoinAddresses().empty());
  Net::ConnectionSettings overIpv6 = NetTest::Settings(port);
  overIpv6.Host = "::1";
  {
    NetTest::TestClient refused;
    refused.Client.Connect(overIpv6);
    EXPECT_EQ(refused.WaitFor(NetTest::Kind::Disconnected).Cause, Net::DisconnectCause::ConnectFailed);
  }

  // Two players in a room of the own server: the switch waits.
  auto ann = NetTest::Connected(NetTest::Settings(port), "Ann");
  auto bob = NetTest::Connected(NetTest::Settings(port), "Bob");
  Net::RoomOptions options;
  options.MaxPlayers = 2;
  NetTest::Create(*ann, "Room", options);
  NetTest::Join(*bob, "Room");
  // The refusal comes back as text, where success is an empty string, and the running server and
  // its clients are left as they were.
  EXPECT_THAT(Network::ServeOwn(hosting), HasSubstr("A match is being played on this device's server"));
  EXPECT_FALSE(Network::OwnServerHosts());
  EXPECT_TRUE(ann->Client.IsConnected());

  bob->Client.LeaveRoom();
  bob->WaitFor(NetTest::Kind::RoomLeft);
  // Ann's report proves the server has handled Bob's leaving. She is still in the room, but alone
  // there she no longer holds up the switch.
  ann->WaitFor(NetTest::Kind::PlayerLeft);
  EXPECT_EQ(Network::ServeOwn(hosting), "");
  EXPECT_TRUE(Network::OwnServerHosts());
  // The configured port was 0, so a restart that merely repeated the configuration could land on
  // another port.
  EXPECT_EQ(Network::OwnPort(), port);
  auto cid = NetTest::Connected(overIpv6, "Cid");
  EXPECT_TRUE(cid->Client.IsConnected());
  auto dan = NetTest::Connected(NetTest::Settings(port), "Dan");
  EXPECT_TRUE(dan->Client.IsConnected());

  // Cid and Dan are connected but in no room, which does not block a restart.
  EXPECT_EQ(Network::ServeOwn(loopback), "");
  EXPECT_FALSE(Network::OwnServerHosts());
  EXPECT_EQ(Network::OwnPort(), port);
}

TEST_F(OwnServerTest, AnotherAppServingTheOwnPortIsUsedAndNamed) {
  NetTest::TestServer other;
  Network::Configure({}, false, other.Port);
  // Succeeds without starting anything: the port is taken by a server that can be used, so OwnPort
  // stays 0 while the target still points to it.
  EXPECT_EQ(Network::ServeOwn({"", false}), "");
  EXPECT_TRUE(Network::OwnServerElsewhere());
  EXPECT_EQ(Network::OwnPort(), 0);
  EXPECT_EQ(Network::Target({"", false}).Address(), "127.0.0.1:" + std::to_string(other.Port));
  // Hosting for other devices is refused, because this process does not run that server and can't
  // rebind it.
  EXPECT_THAT(Network::ServeOwn({"", true}), HasSubstr("Another Zentoro on this device runs the server"));
}

}  // namespace
