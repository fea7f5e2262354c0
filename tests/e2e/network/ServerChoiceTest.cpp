// The server a play uses, as a player chooses it on the profile: the address
// field, the switch that opens this device's own server to the network, and
// the --server flag above both.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "app/core/Games.h"
#include "tests/support/MatchProcesses.h"

namespace {

using nlohmann::json;

// A player's app with no --server, so that the profile decides; its own
// server takes a free port, never the app's fixed one.
std::unique_ptr<AppProcess> Player(const std::filesystem::path& profile) {
  return std::make_unique<AppProcess>(
      AppProcess::AppPath(), std::vector<std::string>{"--headless", "--control", "--clock", "manual", "--profile",
                                                      profile.string(), "--host-port", "0"});
}

std::string Text(AppProcess& app, const std::string& object) {
  json found = MatchProcesses::Find(app, object);
  return found.is_object() ? found.value("text", "") : "";
}

bool AdvanceUntil(const std::vector<AppProcess*>& apps, double seconds, const std::function<bool()>& condition) {
  for (double done = 0; done < seconds; done += 0.05) {
    if (condition()) return true;
    for (AppProcess* app : apps) app->Send("advance 0.05");
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return condition();
}

// Types an address into the profile's field and goes back to the menu;
// returns the line under the field as it then reads.
std::string EnterAddress(AppProcess& app, const std::string& address) {
  app.Send("click ProfileBar");
  app.Send("type ServerAddressInput " + address);
  app.Send("frames 1");
  std::string status = Text(app, "ServerStatusText");
  app.Send("click HomeButton");
  app.Send("frames 1");
  return status;
}

// The port of the app's own server from its log.
int OwnServerPort(AppProcess& app) {
  static const std::regex LISTENS("this device's server listens on \\S*:([0-9]+):");
  std::smatch match;
  std::string log = app.ErrorOutput();
  return std::regex_search(log, match, LISTENS) ? std::stoi(match[1]) : 0;
}

// An IPv4 address of this machine that is not loopback, if it has one.
std::optional<std::string> LocalNetworkAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return std::nullopt;
  std::optional<std::string> found;
  for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) ||
        (i->ifa_flags & IFF_LOOPBACK))
      continue;
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
    found = text;
  }
  freeifaddrs(list);
  return found;
}

class ServerChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() /
             ("zentoro-servers-" + std::to_string(getpid()) + "-" +
              std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  std::filesystem::path folder;
};

TEST_F(ServerChoiceTest, TheStoredAddressIsUsedByTheNextPlayAndTheFlagWinsOverIt) {
  AppProcess server(AppProcess::ServerPath(), {"--port", "0"});
  int port = server.ListeningPort();
  ASSERT_NE(port, 0) << server.ErrorOutput();
  std::string address = "127.0.0.1:" + std::to_string(port);

  auto ann = Player(folder / "ann");
  ASSERT_TRUE(MatchProcesses::LogIn(*ann, "Ann"));
  // Spaces around it are dropped, and the address is stored in its one form.
  EXPECT_EQ(EnterAddress(*ann, "  " + address + " "), "Next play on the server at " + address);
  EXPECT_EQ(ann->Send("prefs")["prefs"].value("Zentoro_ServerAddress", ""), address);

  // Bob's --server names the same server; the address on his profile points
  // nowhere and is not used.
  AppProcess bob(AppProcess::AppPath(), AppProcess::ControlArgs(folder / "bob", {"--server", address}));
  ASSERT_TRUE(MatchProcesses::LogIn(bob, "Bob"));
  EXPECT_EQ(EnterAddress(bob, "127.0.0.1:1"), "Playing on " + address + ", set by --server; it wins over this field");

  ASSERT_TRUE(MatchProcesses::PressPlay(*ann, Games::Drop4));
  ASSERT_TRUE(AdvanceUntil({ann.get(), &bob}, 10, [&] { return MatchProcesses::IsActive(*ann, "LobbyPanel"); }));
  ASSERT_TRUE(MatchProcesses::PressPlay(bob, Games::Drop4));
  auto onGame = [](AppProcess& p) { return p.Send("screen").value("screen", "") == "Drop4"; };
  EXPECT_TRUE(AdvanceUntil({ann.get(), &bob}, 20, [&] { return onGame(*ann) && onGame(bob); }));
  std::string log = ann->ErrorOutput();
  EXPECT_NE(log.find("connecting to the multiplayer server at " + address + " (the address stored on the profile)"),
            std::string::npos);
  server.Signal(SIGTERM);
}

TEST_F(ServerChoiceTest, ABadAddressIsRefusedWithItsReasonAndStaysStored) {
  auto ann = Player(folder / "ann");
  ASSERT_TRUE(MatchProcesses::LogIn(*ann, "Ann"));
  EXPECT_EQ(EnterAddress(*ann, "localhost:99999"),
            "Cannot use this address: the port must be a number from 1 to 65535");
  ASSERT_TRUE(MatchProcesses::PressPlay(*ann, Games::Bingo));
  EXPECT_EQ(Text(*ann, "Toast"), "Server address: the port must be a number from 1 to 65535");
  EXPECT_FALSE(MatchProcesses::IsActive(*ann, "LoadingPanel"));
  EXPECT_FALSE(MatchProcesses::IsActive(*ann, "LobbyPanel"));
  EXPECT_EQ(MatchProcesses::Coins(*ann), 1000);

  // The next start shows the address and its reason again.
  ann.reset();
  ann = Player(folder / "ann");
  ann->Send("advance 3");
  ASSERT_EQ(ann->Send("screen")["screen"], "Menu");
  EXPECT_EQ(Text(*ann, "ServerAddressInput"), "localhost:99999");
  EXPECT_EQ(Text(*ann, "ServerStatusText"), "Cannot use this address: the port must be a number from 1 to 65535");

  // A name that does not resolve is found out at the play, and said so.
  EXPECT_EQ(EnterAddress(*ann, "no-such-host.invalid:5000"), "Next play on the server at no-such-host.invalid:5000");
  ASSERT_TRUE(MatchProcesses::PressPlay(*ann, Games::Bingo));
  EXPECT_TRUE(AdvanceUntil({ann.get()}, 10, [&] {
    return Text(*ann, "Toast") == "Cannot reach the game server at no-such-host.invalid:5000: no such host";
  })) << Text(*ann, "Toast");
  EXPECT_FALSE(MatchProcesses::IsActive(*ann, "LoadingPanel"));
  EXPECT_EQ(MatchProcesses::Coins(*ann), 1000);
}

TEST_F(ServerChoiceTest, HostingOnTheNetworkLetsAnotherDeviceJoin) {
  auto ann = Player(folder / "ann");
  ASSERT_TRUE(MatchProcesses::LogIn(*ann, "Ann"));
  int port = OwnServerPort(*ann);
  ASSERT_NE(port, 0) << ann->ErrorOutput();
  std::optional<std::string> network = LocalNetworkAddress();
  std::string lanAddress = network ? *network + ":" + std::to_string(port) : "";

  // Off at first: Ann's server listens on loopback only.
  EXPECT_EQ(MatchProcesses::Find(*ann, "HostOnNetworkToggle")["sprite"], "toggle_off");
  auto cid = Player(folder / "cid");
  ASSERT_TRUE(MatchProcesses::LogIn(*cid, "Cid"));
  if (network) {
    EnterAddress(*cid, lanAddress);
    ASSERT_TRUE(MatchProcesses::PressPlay(*cid, Games::Bingo));
    EXPECT_TRUE(AdvanceUntil({cid.get()}, 10, [&] {
      return Text(*cid, "Toast") == "Cannot reach the game server at " + lanAddress;
    })) << Text(*cid, "Toast");
    cid->Send("click GameDetailsPanel/DetailsBackButton");
  }

  ann->Send("click ProfileBar");
  EXPECT_EQ(ann->Send("click HostOnNetworkToggle")["hit"], "HostOnNetworkToggle");
  EXPECT_EQ(MatchProcesses::Find(*ann, "HostOnNetworkToggle")["sprite"], "toggle_on");
  EXPECT_EQ(ann->Send("prefs")["prefs"].value("Zentoro_HostOnNetwork", 0), 1);
  std::string status = Text(*ann, "ServerStatusText");
  if (network) {
    EXPECT_NE(status.find("other devices join at "), std::string::npos) << status;
  }
  EXPECT_NE(ann->ErrorOutput().find("this device's server listens on :::" + std::to_string(port) + ": every interface"),
            std::string::npos);
  ann->Send("click HomeButton");

  // Bob reaches Ann's server over IPv6 loopback, and the two play.
  auto bob = Player(folder / "bob");
  ASSERT_TRUE(MatchProcesses::LogIn(*bob, "Bob"));
  EnterAddress(*bob, "[::1]:" + std::to_string(port));
  ASSERT_TRUE(MatchProcesses::PressPlay(*ann, Games::TicTacToe));
  ASSERT_TRUE(AdvanceUntil({ann.get(), bob.get()}, 10, [&] { return MatchProcesses::IsActive(*ann, "LobbyPanel"); }));
  ASSERT_TRUE(MatchProcesses::PressPlay(*bob, Games::TicTacToe));
  auto onGame = [](AppProcess& p) { return p.Send("screen").value("screen", "") == "TicTacToe"; };
  EXPECT_TRUE(AdvanceUntil({ann.get(), bob.get()}, 20, [&] { return onGame(*ann) && onGame(*bob); }));

  if (!network) GTEST_SKIP() << "this machine has no network address besides loopback";
  // Cid now reaches it on the machine's network address: he waits in its lobby.
  ASSERT_TRUE(MatchProcesses::PressPlay(*cid, Games::Bingo));
  EXPECT_TRUE(AdvanceUntil({cid.get(), ann.get(), bob.get()}, 10,
                           [&] { return MatchProcesses::IsActive(*cid, "LobbyPanel"); }))
      << Text(*cid, "Toast");
}

}  // namespace
