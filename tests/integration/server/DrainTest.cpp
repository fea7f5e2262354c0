#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "HttpProbe.h"
#include "NetTest.h"
#include "tests/support/AppProcess.h"
#include "tests/support/ScratchFolder.h"

namespace ServerTest {
namespace {

using NetTest::Kind;

// A datagram socket in the role of the service manager; the server started
// while it exists is told NOTIFY_SOCKET.
class ServiceManagerSocket {
 public:
  explicit ServiceManagerSocket(const std::filesystem::path& path) : path(path) {
    fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0) << std::strerror(errno);
    timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    setenv("NOTIFY_SOCKET", path.c_str(), 1);
  }
  ~ServiceManagerSocket() {
    unsetenv("NOTIFY_SOCKET");
    close(fd);
  }

  /// The next message, or "" if none came in time.
  std::string Receive() {
    char message[512];
    ssize_t size = recv(fd, message, sizeof(message), 0);
    return size > 0 ? std::string(message, static_cast<std::size_t>(size)) : std::string();
  }

 private:
  std::filesystem::path path;
  int fd = -1;
};

bool EventuallyAnswers(std::uint16_t port, int status) {
  auto deadline = std::chrono::steady_clock::now() + NetTest::WAIT_LIMIT;
  while (HttpRequest(port, "/healthz").Status != status) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class DrainTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(folder); }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Ann and Bob in a match, Cid in the lobby.
  void Meet(std::uint16_t port) {
    auto settings = NetTest::Settings(port);
    ann = NetTest::Connected(settings, "Ann");
    bob = NetTest::Connected(settings, "Bob");
    cid = NetTest::Connected(settings, "Cid");
    NetTest::Create(*ann, "match", {});
    NetTest::Join(*bob, "match");
  }

  std::filesystem::path folder = FreshScratchFolder("zentoro-server-drain");
  std::unique_ptr<NetTest::TestClient> ann, bob, cid;
};

TEST_F(DrainTest, SigtermStartsNoNewMatchButLetsTheRunningOneFinish) {
  ServiceManagerSocket manager(folder / "notify");
  AppProcess server(AppProcess::ServerPath(), {"--port", "0", "--drain-seconds", "600"});
  auto port = static_cast<std::uint16_t>(server.ListeningPort());
  ASSERT_NE(port, 0);
  EXPECT_EQ(manager.Receive().rfind("READY=1\n", 0), 0u);
  Meet(port);

  server.Signal(SIGTERM);
  EXPECT_EQ(manager.Receive().rfind("STOPPING=1\n", 0), 0u);
  ASSERT_TRUE(EventuallyAnswers(port, 503));
  cid->Client.CreateRoom("another", {});
  EXPECT_EQ(cid->WaitFor(Kind::RoomCreateFailed).Code, Net::ErrorCode::ServerShutdown);
  cid->Client.JoinRoom("match");
  EXPECT_EQ(cid->WaitFor(Kind::RoomJoinFailed).Code, Net::ErrorCode::ServerShutdown);
  NetTest::TestClient late;
  late.Client.Connect(NetTest::Settings(port));
  EXPECT_EQ(late.WaitFor(Kind::Disconnected).Cause, Net::DisconnectCause::ServerShutdown);

  // The match goes on until its players leave; then everyone gets the goodbye.
  ann->Client.SendEvent(1, Net::Value(std::string("last move")));
  EXPECT_EQ(bob->WaitFor(Kind::Event).Payload, Net::Value(std::string("last move")));
  ann->Client.LeaveRoom();
  ann->WaitFor(Kind::RoomLeft);
  bob->Client.LeaveRoom();
  for (auto* client : {ann.get(), bob.get(), cid.get()}) {
    EXPECT_EQ(client->WaitFor(Kind::Disconnected).Cause, Net::DisconnectCause::ServerShutdown);
  }
  EXPECT_EQ(server.Wait(), 0);
  EXPECT_NE(server.ErrorOutput().find("every match has ended"), std::string::npos) << server.ErrorOutput();
}

TEST_F(DrainTest, TheDrainEndsAtItsLimitWhileAMatchStillRuns) {
  AppProcess server(AppProcess::ServerPath(), {"--port", "0", "--drain-seconds", "1"});
  auto port = static_cast<std::uint16_t>(server.ListeningPort());
  ASSERT_NE(port, 0);
  Meet(port);
  server.Signal(SIGTERM);
  for (auto* client : {ann.get(), bob.get(), cid.get()}) {
    EXPECT_EQ(client->WaitFor(Kind::Disconnected).Cause, Net::DisconnectCause::ServerShutdown);
  }
  EXPECT_EQ(server.Wait(), 0);
  EXPECT_NE(server.ErrorOutput().find("the drain time is over; 1 matches still running"), std::string::npos)
      << server.ErrorOutput();
}

TEST_F(DrainTest, ASecondSignalOrSigintStopsAtOnce) {
  for (int second : {SIGTERM, SIGINT}) {
    AppProcess server(AppProcess::ServerPath(), {"--port", "0", "--drain-seconds", "600"});
    auto port = static_cast<std::uint16_t>(server.ListeningPort());
    ASSERT_NE(port, 0);
    Meet(port);
    server.Signal(SIGTERM);
    ASSERT_TRUE(EventuallyAnswers(port, 503));
    server.Signal(second);
    EXPECT_EQ(bob->WaitFor(Kind::Disconnected).Cause, Net::DisconnectCause::ServerShutdown);
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_NE(server.ErrorOutput().find("received while draining: stopping now"), std::string::npos);
  }
}

TEST_F(DrainTest, RunsWithSettingsFromTheEnvironmentAndATomlFile) {
  std::ofstream(folder / "server.toml") << "# test server\nport = 0\napp-id = \"from-file\"\nlog-level = \"warn\"\n";
  setenv("ZENTORO_CONFIG", (folder / "server.toml").c_str(), 1);
  setenv("ZENTORO_LOG_LEVEL", "info", 1);
  AppProcess server(AppProcess::ServerPath(), {});
  unsetenv("ZENTORO_CONFIG");
  unsetenv("ZENTORO_LOG_LEVEL");
  auto port = static_cast<std::uint16_t>(server.ListeningPort());
  ASSERT_NE(port, 0);

  Net::ConnectionSettings settings = NetTest::Settings(port);
  settings.AppId = "from-file";
  auto client = NetTest::Connected(settings);
  client->Client.Disconnect();
  // The variable's info level shows the close, and a normal close is not a lost connection.
  auto deadline = std::chrono::steady_clock::now() + NetTest::WAIT_LIMIT;
  while (server.ErrorOutput().find("closed by the client (code 1000)") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string log = server.ErrorOutput();
  EXPECT_NE(log.find("closed by the client (code 1000)"), std::string::npos) << log;
  EXPECT_EQ(log.find("lost"), std::string::npos) << log;
  server.Signal(SIGINT);
  EXPECT_EQ(server.Wait(), 0);
}

}  // namespace
}  // namespace ServerTest
